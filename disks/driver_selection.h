#pragma once
// The procedures of the three driver selection dialogs. They are one design:
// each shows its kind's list, mirrors the highlighted line in the edit box
// and the selection buffer, and accepts on OK only a listed text.
#include "kit/kit.h"
#include "tables/driver_dialogs.h"

namespace disks {

int SelectScsiProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
int SelectEthernetProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
int SelectCDRomProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);

// Each table of tables/driver_dialogs.h with its procedure.
extern const DialogUnit selectScsiDialog;
extern const DialogUnit selectEthernetDialog;
extern const DialogUnit selectCDRomDialog;

}  // namespace disks
