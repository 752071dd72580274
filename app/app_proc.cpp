/*
 * Turns the application window's menu commands into calls to the disk, tool and dialog code.
 * AppProc returns 1 for a command it has carried out here and passes other messages and unknown
 * commands to DefaultWndProc. Exit takes its own path through exitQuestion, which can refuse it.
 */
#include "app/app_proc.h"

#include "disks/driver_selection.h"
#include "disks/driver_state.h"
#include "disks/make_disks.h"
#include "tables/commands.h"
#include "tools/dos_tools.h"

namespace app {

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
    // A refusal returns 0 before anything is released, so the run goes on with its driver choices
    // intact.
    if (!ShowMessage(nullptr, nullptr, "Exit Tolvane Disk Utility?", MessageKind::Question)) return 0;
    // Comes after the yes and before the default handling of ID_EXIT, since a release any earlier
    // would lose the choices of a user who stays.
    disks::driverChoices().release();  // the lists that exist, then the selection buffers
    return DefaultWndProc(wnd, msg, p1, p2);
}

}  // namespace

int AppProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg != COMMAND) return DefaultWndProc(wnd, msg, p1, p2);
    switch (CommandOf(p1)) {
    case tables::ID_FIPS: tools::showFipsNotice(); return 1;
    case tables::ID_MAKEDISKS: disks::makeDisks(wnd); return 1;
    case tables::ID_DEFRAG: tools::runDosTool(wnd, tools::DosTool::Defrag); return 1;
    case tables::ID_FDISK: tools::runDosTool(wnd, tools::DosTool::Fdisk); return 1;
    case ID_EXIT: return exitQuestion(wnd, msg, p1, p2);
    case tables::ID_SCSI: ShowDialog(wnd, disks::selectScsiDialog); return 1;
    case tables::ID_ETH: ShowDialog(wnd, disks::selectEthernetDialog); return 1;
    case tables::ID_CDROM: ShowDialog(wnd, disks::selectCDRomDialog); return 1;
    case tables::ID_ABOUT: ShowMessage(nullptr, aboutTitle, aboutText, MessageKind::Information); return 1;
    default: return DefaultWndProc(wnd, msg, p1, p2);
    }
}

}  // namespace app
