// Placeholder until the DOS tools land.
#include "tools/dos_tools.h"

void runDosTool(WINDOW, DosTool) {}
int DosInfoProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) { return DefaultWndProc(wnd, msg, p1, p2); }
void showFipsNotice() {}
