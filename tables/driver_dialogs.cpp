/*
 * Lays out three device selection dialogs as constant tables. Each table gives its controls by
 * column, row, height and width, and the DialogDef at the end joins it to a name, a title and a
 * size. In each dialog the label and the edit box carry the same identifier, while the list box
 * has its own.
 */
#include "tables/driver_dialogs.h"

#include <array>

#include "tables/commands.h"
#include "tables/controls.h"

namespace tables {

namespace {

// Every control is one line high but the list box, which shows 8 lines
// inside its frame.
constexpr int listHeight = 10;

// The list box takes rows 6 to 15 (6 + listHeight - 1), which leaves row 16 free above the buttons
// on row 17. The other two tables use the same rows, so a change of listHeight affects all three.
constexpr std::array<ControlDef, 6> scsiControls{{
    line(2, 1, 53, "Please select your SCSI card from those listed below."),
    {TEXT, 2, 4, 1, 12, "Scsi Device:", ID_SELECTSCSI, "ID_SELECTSCSI"},
    {EDITBOX, 16, 4, 1, 54, nullptr, ID_SELECTSCSI, "ID_SELECTSCSI"},
    {LISTBOX, 2, 6, listHeight, 69, nullptr, ID_SCSIDEVICE, "ID_SCSIDEVICE"},
    okButton(25, 17),
    cancelButton(37, 17),
}};

constexpr std::array<ControlDef, 7> ethernetControls{{
    line(2, 1, 58, "Please select your ethernet card from those listed below."),
    line(2, 2, 41, "                   "),
    {TEXT, 2, 4, 1, 16, "Ethernet Device:", ID_SELECTETH, "ID_SELECTETH"},
    {EDITBOX, 19, 4, 1, 41, nullptr, ID_SELECTETH, "ID_SELECTETH"},
    {LISTBOX, 4, 6, listHeight, 51, nullptr, ID_ETHDEVICE, "ID_ETHDEVICE"},
    okButton(20, 17),
    cancelButton(32, 17),
}};

constexpr std::array<ControlDef, 7> cdRomControls{{
    line(2, 1, 51, "Do you have one of the following CD-ROM drives?"),
    line(2, 2, 51, "If so, select it, otherwise select None."),
    {TEXT, 2, 4, 1, 14, "CD-Rom Device:", ID_SELECTCDROM, "ID_SELECTCDROM"},
    {EDITBOX, 16, 4, 1, 59, nullptr, ID_SELECTCDROM, "ID_SELECTCDROM"},
    {LISTBOX, 2, 6, listHeight, 74, nullptr, ID_CDROMDEVICE, "ID_CDROMDEVICE"},
    okButton(28, 17),
    cancelButton(40, 17),
}};

}  // namespace

// A const at namespace scope is local to its file unless declared extern first; the header's
// declarations let other files link to these.
const DialogDef SelectScsiDlg{"SelectScsiDlg", "Select Scsi Device", -1, -1, 21, 74, scsiControls};
const DialogDef SelectEthernetDlg{"SelectEthernetDlg", "Select Ethernet Device", -1, -1, 21, 64,
                                  ethernetControls};
const DialogDef SelectCDRomDlg{"SelectCDRomDlg", "Select CD-Rom Device", -1, -1, 21, 79, cdRomControls};

}  // namespace tables
