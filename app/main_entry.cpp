#include "app/main_entry.h"

#include "app/app_proc.h"
#include "app/shared_state.h"
#include "kitfiles/config.h"
#include "platform/display.h"
#include "tables/commands.h"
#include "tables/main_menu.h"

namespace {

constexpr int appAttributes = 0xC406;  // moveable, sizeable, min/max box, frame, status bar

// The three selection buffers, each empty. Without them no driver choice can
// be kept, so the run cannot go on.
bool takeSelectionBuffers() {
    for (platform::HeapBlock* buffer : {&selScsi, &selEth, &selCD}) {
        *buffer = platform::heapTake(selectionBufferSize);
        if (!*buffer) return false;
        buffer->get()[0] = '\0';
    }
    return true;
}

}  // namespace

int tolvaneMain(int argc, char** argv) {
    initSharedState();
    if (!StartKit()) return StartKitStatus();
    SetAppName(appName);
    SetArguments(argc, argv);
    if (!LoadSettings())
        kitfiles::configRecord().setScreenLines(platform::screenHeightByRule());
    appWindow = MakeWindow(APPLICATION, "Tolvane Disk Utility Version 1.0", 0, 0, -1, -1, &MainMenu,
                           nullptr, AppProc, appAttributes);
    LoadHelp();
    SendMsg(appWindow, SETFOCUS, 1, 0);
    if (!takeSelectionBuffers()) {
        ErrorMessage("Out of memory for the driver choices.");
        SendMsg(appWindow, CLOSE_WINDOW, 0, 0);
    } else if (autoMakeDisks) {
        autoMakeDisks = 0;
        SendMsg(appWindow, COMMAND, ID_MAKEDISKS, 0);
    }
    while (DispatchMessages()) {
    }
    initSharedState();
    return 0;
}
