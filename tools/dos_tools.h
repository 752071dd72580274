#pragma once
#include "kit/kit.h"

enum class DosTool { Defrag, Fdisk };

// Warns, asks once for the DOS directory, runs the tool from it.
void runDosTool(WINDOW wnd, DosTool tool);
int DosInfoProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
// Points the user to the FIPS documentation on the CD.
void showFipsNotice();
