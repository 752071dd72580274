#include "app/app_proc.h"

#include "disks/driver_dialogs.h"
#include "disks/driver_state.h"
#include "disks/make_disks.h"
#include "tables/commands.h"
#include "tables/driver_dialogs.h"
#include "tools/dos_tools.h"

namespace {

constexpr const char* aboutTitle = "About Tolvane Utility";
constexpr const char* aboutText =
    "The Tolvane Utility utilizes\n"
    "its own window kit, which implements\n"
    "the SAA/CUA interface on a Linux console\n"
    "or terminal; it was written anew\n"
    "in C++ for this program\n"
    "    ------------------------ \n";

int exitQuestion(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (!ShowMessage(nullptr, nullptr, "Exit Tolvane Disk Utility?", MessageKind::Question)) return 0;
    driverChoices().release();  // the lists that exist, then the selection buffers
    return DefaultWndProc(wnd, msg, p1, p2);
}

}  // namespace

int AppProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg != COMMAND) return DefaultWndProc(wnd, msg, p1, p2);
    switch (CommandOf(p1)) {
    case ID_FIPS: showFipsNotice(); return 1;
    case ID_MAKEDISKS: makeDisks(wnd); return 1;
    case ID_DEFRAG: runDosTool(wnd, DosTool::Defrag); return 1;
    case ID_FDISK: runDosTool(wnd, DosTool::Fdisk); return 1;
    case ID_EXIT: return exitQuestion(wnd, msg, p1, p2);
    case ID_SCSI: ShowDialog(wnd, SelectScsiDlg, 1, SelectScsiProc); return 1;
    case ID_ETH: ShowDialog(wnd, SelectEthernetDlg, 1, SelectEthernetProc); return 1;
    case ID_CDROM: ShowDialog(wnd, SelectCDRomDlg, 1, SelectCDRomProc); return 1;
    case ID_ABOUT: ShowMessage(nullptr, aboutTitle, aboutText, MessageKind::Information); return 1;
    default: return DefaultWndProc(wnd, msg, p1, p2);
    }
}
