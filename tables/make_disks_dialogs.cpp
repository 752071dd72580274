/*
 * Holds the wording and layout of three dialogs as constant tables, which the DialogDefs at the
 * end join to a name, a title and a size. The text is broken into rows by hand: each row is a
 * fixed line of its own, and a row number left out makes a blank row.
 */
#include "tables/make_disks_dialogs.h"

#include <array>

#include "tables/commands.h"
#include "tables/controls.h"

namespace tables {

namespace {

// The longest rows hold 44 characters, the width given to each line. From column 2 they reach
// column 45, inside the dialog's 50 columns, so longer wording needs another row and lower
// buttons.
constexpr std::array<ControlDef, 11> makeDisksControls{{
    line(2, 1, 44, "Welcome to the Tolvane"),
    line(2, 2, 44, "boot/root/emergency disk creation utility."),
    // Blanks over row 2: only characters up to the last non-blank are drawn,
    // so the line above stays readable.
    line(2, 2, 44, "                                            "),
    line(2, 3, 44, "This utility will create a boot disk, a root"),
    line(2, 4, 44, "disk, and an 'emergency' root disk that can"),
    line(2, 5, 44, "be used to recover from system failures. You"),
    line(2, 6, 44, "will need three formatted 3.5\" HD floppy"),
    line(2, 7, 44, "disks.  Mark them 'Tolvane Boot','Tolvane"),
    line(2, 8, 44, "Root' and 'Tolvane Recovery'."),
    okButton(14, 10),
    cancelButton(31, 10),
}};

// The label widths leave out the tilde, which marks the hot key: "~Floppy Drive:" has 14
// characters but is 13 wide. From column 4 it ends at column 16, one blank before the edit box at
// 18.
constexpr std::array<ControlDef, 8> selectDrivesControls{{
    line(2, 1, 32, "Enter the letter for your floppy"),
    line(2, 2, 32, "drive and your CD-Rom Drive."),
    {TEXT, 4, 4, 1, 13, "~Floppy Drive:", ID_FLOPPYLETTER, "ID_FLOPPYLETTER"},
    {EDITBOX, 18, 4, 1, 4, nullptr, ID_FLOPPYLETTER, "ID_FLOPPYLETTER"},
    {TEXT, 4, 6, 1, 13, "~CD-Rom Drive:", ID_CDROMLETTER, "ID_CDROMLETTER"},
    {EDITBOX, 18, 6, 1, 4, nullptr, ID_CDROMLETTER, "ID_CDROMLETTER"},
    okButton(9, 9),
    cancelButton(21, 9),
}};

// The last three text rows name File menu selections in plain text, so a change to that menu does
// not reach them. The extra spaces keep "by selecting" in one column.
constexpr std::array<ControlDef, 16> tolvaneInfoControls{{
    line(2, 1, 60, "The Tolvane Desktop Environment requires at least two"),
    line(2, 2, 60, "partitions: A Linux partition, and a Linux Swap partition."),
    line(2, 3, 60, "These partitions need to be marked (or 'tagged') with a"),
    line(2, 4, 60, "partition type of 83 for the Linux partition, and a type"),
    line(2, 5, 60, "of 82 for the Linux Swap partition."),
    line(2, 7, 60, "Your Linux partition should be at least 100Mb and the Swap"),
    line(2, 8, 60, "partition should be 16 to 32Mb."),
    line(2, 10, 60, "Before partitioning you may wish to run FIPS, which can"),
    line(2, 11, 60, "'shrink' your DOS parition to free up space for your Linux"),
    line(2, 12, 60, "partitions.  Before running FIPS, you need to defrag your"),
    line(2, 13, 60, "DOS partition."),
    line(2, 15, 60, "You may run FIPS   by selecting: File | Fips"),
    line(2, 16, 60, "         or Defrag by selecting: File | Defrag"),
    line(2, 17, 60, "         or Fdisk  by selecting: File | Fdisk"),
    okButton(16, 19),
    cancelButton(32, 19),
}};

}  // namespace

const DialogDef MakeDisksDlg{"MakeDisksDlg", "Tolvane Information", -1, -1, 14, 50, makeDisksControls};
const DialogDef SelectDrives{"SelectDrives", "Select Your Drives", -1, -1, 13, 36, selectDrivesControls};
const DialogDef TolvaneInfo{"TolvaneInfo", "Tolvane Information", -1, -1, 23, 64, tolvaneInfoControls};

}  // namespace tables
