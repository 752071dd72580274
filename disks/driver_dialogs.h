#pragma once
#include "kit/kit.h"

// The procedures of the three driver selection dialogs.
int SelectScsiProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
int SelectEthernetProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
int SelectCDRomProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
