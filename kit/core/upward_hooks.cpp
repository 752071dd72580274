// The hooks by which a floor of the kit reaches one above it.
#include "kit/core/upward_hooks.h"

namespace kit {

// Keeps one table of function pointers, made on the first call with every entry null, and calls
// upward through it. Each wrapper reads its entry anew, so a hook set later works from the next
// call on.
UpwardHooks& upwardHooks() {
    static UpwardHooks hooks;
    return hooks;
}

bool showHelpTopicHooked(Window* wnd, const char* name) {
    const auto hook = upwardHooks().showHelpTopic;
    // False means either no hook or a hook that reported failure.
    return hook && hook(wnd, name);
}

void helpForControlHooked(Window* control) {
    if (const auto hook = upwardHooks().helpForControl) hook(control);
}

void releaseHelpHooked() {
    if (const auto hook = upwardHooks().releaseHelp) hook();
}

void runDosShellHooked(Window* app) {
    if (const auto hook = upwardHooks().runDosShell) hook(app);
}

void runModalHooked(Window* wnd) {
    if (const auto hook = upwardHooks().runModal) hook(wnd);
}

void refreshScreenHooked() {
    if (const auto hook = upwardHooks().refreshScreen) hook();
}

void followTerminalSizeHooked() {
    if (const auto hook = upwardHooks().followTerminalSize) hook();
}

}  // namespace kit
