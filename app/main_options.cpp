/*
 * Scans the arguments for the first --help or --version and writes the matching fixed text to
 * standard output; the status handed back makes tolvaneMain return before it starts the kit.
 */
#include "app/main_options.h"

#include <cstdio>
#include <string_view>

namespace app {
namespace {

// TOLVANE_VERSION must be a string literal, since it is joined to its neighbours at compile time.
constexpr std::string_view versionText = "tolvane-disk-utility (Tolvane Disk Utility) " TOLVANE_VERSION "\n";

constexpr std::string_view usageText =
    "Usage: tolvane-disk-utility\n"
    "       tolvane-disk-utility --help | --version\n"
    "\n"
    "Prepares the installation floppies of Tolvane Linux from its CD: a\n"
    "full-screen, menu-driven program for a terminal of at least 80x24. It asks\n"
    "for the floppy and CD-ROM drive letters and the machine's SCSI card,\n"
    "Ethernet card and CD-ROM drive, then writes the boot, root and rescue\n"
    "floppies. F1 shows help, F10 opens the menus, Alt+X ends it.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the name and version and exit\n"
    "\n"
    "Any other argument is ignored.\n"
    "\n"
    "Environment:\n"
    "  DOS_DRIVE_<letter>  what a drive letter stands for: A the floppy drive\n"
    "                      (a device, an image file or a folder), C the DOS\n"
    "                      drive, D the CD-ROM drive (a folder, an ISO image\n"
    "                      or the CD device)\n"
    "  COMSPEC             the shell that File | DOS runs\n"
    "  TERM                the terminal's type\n"
    "  NO_COLOR            when set, the screen is drawn without colours\n"
    "  ESCDELAY            how long, in milliseconds, Esc waits for the rest\n"
    "                      of a key\n"
    "\n"
    "See tolvane-disk-utility(1).\n";

}  // namespace

std::optional<int> answerInformationOption(int argc, char** argv) {
    // Starts past the program's name; an argc of 0 or 1 leaves nothing to scan.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view word = argv[i];
        // Words after "--" are not looked at, so "-- --help" starts the program as usual.
        if (word == "--") break;
        // Unknown words are passed over, so "x --version" still prints the version.
        if (word != "--help" && word != "--version") continue;
        // The first match decides: "--version --help" prints the version alone.
        const std::string_view text = word == "--help" ? usageText : versionText;
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        // The caller tests whether a value is present, not what it is, so 0 still ends the run.
        return 0;
    }
    return std::nullopt;
}

}  // namespace app
