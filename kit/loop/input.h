#pragma once
#include "kit/terminal/terminal.h"
namespace kit {
// Hands one terminal event to the window it belongs to.
void deliverEvent(const Event& e);
// Advances the status bar clock when a second has passed.
void clockTick();
// The clock is on the screen: its colon blinks, so the kit wakes each second.
bool clockShown();
// The window seen at a cell: the top overlay there, else the application
// window's tree; nullptr outside them all.
struct Window;
Window* windowAt(int x, int y);
// Follows a new terminal size.
void followTerminalSize();
}
