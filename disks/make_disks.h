#pragma once
// The Make Disks sequence: the introduction, the drive letters, the reading
// of the CD's image index, the driver choices, the writing of the floppies
// and the closing notice on disk partitions.
#include "kit/kit.h"
#include "tables/make_disks_dialogs.h"

namespace disks {

// Runs the whole sequence on the application window; returns when it is over.
void makeDisks(WINDOW wnd);
// The procedure of SelectDrives: presets and stores the two drive letters.
int SelectDrivesProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);

// Each table of tables/make_disks_dialogs.h with its procedure.
extern const DialogUnit makeDisksDialog;
extern const DialogUnit selectDrivesDialog;
extern const DialogUnit tolvaneInfoDialog;

}  // namespace disks
