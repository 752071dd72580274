#pragma once
// What a floor of the kit asks of a floor above it. The lower floor names
// no header above it; start-up (kit/loop/start.cpp) sets each hook once, and
// an unset hook does nothing, as before the kit has started.
namespace kit {

struct Window;

struct UpwardHooks {
    // The dialogs' out-of-memory handling (kit/dialogs/oom.cpp).
    void (*outOfMemory)() noexcept = nullptr;
    // The help a window asks for (kit/help/).
    bool (*showHelpTopic)(Window* wnd, const char* name) = nullptr;
    void (*helpForControl)(Window* control) = nullptr;
    void (*releaseHelp)() = nullptr;
    // The DOS shell (kit/shell/shell.cpp).
    void (*runDosShell)(Window* app) = nullptr;
    // The message loop (kit/loop/).
    void (*runModal)(Window* wnd) = nullptr;
    void (*refreshScreen)() = nullptr;
    void (*followTerminalSize)() = nullptr;
};

UpwardHooks& upwardHooks();

// The hooks called, each doing nothing while unset.
bool showHelpTopicHooked(Window* wnd, const char* name);
void helpForControlHooked(Window* control);
void releaseHelpHooked();
void runDosShellHooked(Window* app);
void runModalHooked(Window* wnd);
void refreshScreenHooked();
void followTerminalSizeHooked();

}  // namespace kit
