#pragma once
// The DOS shell command.
#include "kit/core/window.h"

namespace kit {

// The user's own screen and the command processor until it exits.
void runDosShell(Window* app);

}  // namespace kit
