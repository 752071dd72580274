#pragma once
#include "kit/kit.h"

// The Make Disks sequence on the application window.
void makeDisks(WINDOW wnd);
int SelectDrivesProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
