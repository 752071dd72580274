#pragma once
// The message loop inside the kit (defined in kit/loop/queue.cpp).
namespace kit {

struct Window;

// Runs passes of the message loop until the window has ended or the run is
// closing.
void runModal(Window* wnd);
// One pass: present the screen, deliver input, then posted messages.
void dispatchOnce();
// Puts the composed screen on the terminal now (before long work).
void refreshScreen();

}  // namespace kit
