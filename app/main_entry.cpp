#include "app/main_entry.h"

#include <cstdint>

#include "app/app_proc.h"
#include "app/main_options.h"
#include "disks/driver_state.h"
#include "kitfiles/config.h"
#include "platform/display.h"
#include "tables/app_name.h"
#include "tables/commands.h"
#include "tables/main_menu.h"
#include "tools/dos_tools.h"

namespace app {

namespace {

constexpr int appAttributes = 0xC406;  // moveable, sizeable, min/max box, frame, status bar

// What the parts keep for the whole run, as it is at start-up. Tests run the
// program more than once in one process, so each run starts and ends with it.
void resetRunState() {
    disks::driverChoices().reset();
    tools::resetDosPath();
}

}  // namespace

int tolvaneMain(int argc, char** argv) {
    // Asked what it is, it says so and leaves the screen alone.
    if (const auto answered = answerInformationOption(argc, argv)) return *answered;
    resetRunState();
    // The first Make Disks run comes by itself, once.
    std::int16_t autoMakeDisks = 1;
    if (!StartKit()) return StartKitStatus();
    SetAppName(tables::appName);
    SetArguments(argc, argv);
    if (!LoadSettings())
        kitfiles::configRecord().setScreenLines(platform::screenHeightByRule());
    WINDOW appWindow = MakeWindow(APPLICATION, "Tolvane Disk Utility Version 1.0", 0, 0, -1, -1,
                                  &tables::MainMenu, nullptr, AppProc, appAttributes);
    LoadHelp();
    SendMsg(appWindow, SETFOCUS, 1, 0);
    // Without the selection buffers no driver choice can be kept, so the run
    // cannot go on.
    if (!disks::driverChoices().takeSelections()) {
        ErrorMessage("Out of memory for the driver choices.");
        SendMsg(appWindow, CLOSE_WINDOW, 0, 0);
    } else if (autoMakeDisks) {
        autoMakeDisks = 0;
        SendMsg(appWindow, COMMAND, tables::ID_MAKEDISKS, 0);
    }
    while (DispatchMessages()) {
    }
    resetRunState();
    return 0;
}

}  // namespace app
