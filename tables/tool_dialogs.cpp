/*
 * Holds the two dialogs as constant tables: one of fixed text with OK and Cancel, and one that
 * asks for a directory through an edit box. The DialogDefs at the end join each table to a name, a
 * title and a size.
 */
#include "tables/tool_dialogs.h"

#include <array>

#include "tables/commands.h"
#include "tables/controls.h"

namespace tables {

namespace {

// A doubled backslash in the source is a single one on the screen, so count it once when fitting a
// row into its 58 columns. Rows 7, 10 and 17 stay empty to part the paragraphs and the buttons.
constexpr std::array<ControlDef, 16> warningControls{{
    line(2, 1, 58, "You are about to run an external program.  This can"),
    line(2, 2, 58, "cause strange results on some systems.  You may"),
    line(2, 3, 58, "experience problems such as:"),
    line(2, 4, 58, "  o  Not Enough Memory to run program"),
    line(2, 5, 58, "  o  Your mouse may not be present upon returning to"),
    line(2, 6, 58, "     the Tolvane  Environment."),
    line(2, 8, 58, "Select 'OK' to Continue or 'Cancel' to return to the"),
    line(2, 9, 58, "Tolvane Utility."),
    line(2, 11, 58, "Note you can run 'DEFRAG' or 'FDISK' from the DOS"),
    line(2, 12, 58, "prompt as follows:"),
    line(2, 13, 58, "        o  c:\\dos\\defrag.exe"),
    line(2, 14, 58, "                 or"),
    line(2, 15, 58, "        o  c:\\dos\\fdisk.exe"),
    line(2, 16, 58, "where c:\\dos is the path to your DOS system files."),
    okButton(16, 18),
    cancelButton(32, 18),
}};

// The label and the edit box share ID_DOSDRIVEPATH. The box covers columns 18 to 40, which is the
// visible width of the path.
constexpr std::array<ControlDef, 7> dosInfoControls{{
    line(2, 1, 40, "Please enter the full path to your dos"),
    line(2, 2, 40, "directory including drive letter."),
    line(2, 3, 40, "Sample: c:\\dos"),
    {TEXT, 4, 4, 1, 13, "~Dos Path:", ID_DOSDRIVEPATH, "ID_DOSDRIVEPATH"},
    {EDITBOX, 18, 4, 1, 23, nullptr, ID_DOSDRIVEPATH, "ID_DOSDRIVEPATH"},
    okButton(12, 6),
    cancelButton(24, 6),
}};

}  // namespace

const DialogDef Warning{"Warning", "Warning...", -1, -1, 22, 62, warningControls};
const DialogDef DosInfo{"DosInfo", "Dos Information", -1, -1, 9, 48, dosInfoControls};

}  // namespace tables
