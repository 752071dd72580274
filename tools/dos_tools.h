#pragma once
// Run Defrag, Run FDisk and Run Fips from the File menu.
#include "kit/kit.h"
#include "tables/tool_dialogs.h"

namespace tools {

enum class DosTool { Defrag, Fdisk };

// Warns, asks once per run for the DOS directory, runs the tool from it and
// redraws the application window wnd afterwards.
void runDosTool(WINDOW wnd, DosTool tool);
inline constexpr int dosPathSize = 80;
// The user's DOS directory, at most 79 characters: empty at the start of a
// run, set once by DosInfo and shared by Run Defrag and Run FDisk.
extern char dosPath[dosPathSize];
// Empties dosPath (start and end of each run).
void resetDosPath();

// The procedure of DosInfo: presets and stores dosPath.
int DosInfoProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);

// Each table of tables/tool_dialogs.h with its procedure.
extern const DialogUnit warningDialog;
extern const DialogUnit dosInfoDialog;
// Points the user to the FIPS documentation on the CD; runs nothing.
void showFipsNotice();

}  // namespace tools
