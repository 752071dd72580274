/*
 * Describes the menu bar as constant tables built from the inside out: the items, then the
 * pull-downs that refer to them, then the bar itself. The order of the entries is the order on the
 * screen.
 */
#include "tables/main_menu.h"

#include <array>

#include "tables/commands.h"

namespace tables {

namespace {

// The separator carries command 0, which is also the value of ID_FIPS, so the number alone cannot
// tell a separator from Run Fips.
constexpr std::array<MenuItemDef, 7> fileItems{{
    {"~Make Disks", ID_MAKEDISKS, 0, 0, "ID_MAKEDISKS"},
    {"Run ~Fips", ID_FIPS, 0, 0, "ID_FIPS"},
    {"Run ~Defrag", ID_DEFRAG, 0, 0, "ID_DEFRAG"},
    {"Run FDisk", ID_FDISK, 0, 0, "ID_FDISK"},
    {menuSeparator, 0, 0, 0, nullptr},
    {"~DOS", ID_DOS, 0, 0, "ID_DOS"},
    {"E~xit", ID_EXIT, keys::ALT_X, 0, "ID_EXIT"},
}};

constexpr std::array<MenuItemDef, 3> driverItems{{
    {"~Scsi", ID_SCSI, 0, 0, "ID_SCSI"},
    {"~Ethernet", ID_ETH, 0, 0, "ID_ETH"},
    {"~CD-Rom", ID_CDROM, 0, 0, "ID_CDROM"},
}};

constexpr std::array<MenuItemDef, 1> helpItems{{
    {"~About...", ID_ABOUT, keys::F1, 0, "ID_ABOUT"},
}};

constexpr std::array<PullDownDef, 3> menus{{
    {"~File", nullptr, "Make Disks, Run Fips or Defrag. Go to DOS", -1, 0, fileItems},
    {"~Drivers", nullptr, "Select Drivers to include in kernel", -1, 0, driverItems},
    {"~Help", nullptr, "Get help", -1, 0, helpItems},
}};

}  // namespace

const MenuBarDef MainMenu{menus};

}  // namespace tables
