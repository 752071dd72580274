#pragma once
#include "kit/terminal/terminal.h"
namespace kit {
// Hands one terminal event to the window it belongs to.
void deliverEvent(const Event& e);
// Advances the status bar clock when a second has passed.
void clockTick();
// Follows a new terminal size.
void followTerminalSize();
}
