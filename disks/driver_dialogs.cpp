// Placeholder until the driver dialogs land.
#include "disks/driver_dialogs.h"

// Each of the three passes its message on unchanged and returns DefaultWndProc's answer, so
// nothing here depends on the dialog.
int SelectScsiProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) { return DefaultWndProc(wnd, msg, p1, p2); }
int SelectEthernetProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) { return DefaultWndProc(wnd, msg, p1, p2); }
int SelectCDRomProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) { return DefaultWndProc(wnd, msg, p1, p2); }
