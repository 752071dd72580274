// Placeholder until the Make Disks sequence lands.
#include "disks/make_disks.h"

void makeDisks(WINDOW) {}
int SelectDrivesProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) { return DefaultWndProc(wnd, msg, p1, p2); }
