#pragma once
// Everything one run of the kit holds.
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kit/terminal/terminal.h"
#include "kit/window.h"

namespace kit {

struct PostedMessage {
    Window* wnd;
    MESSAGE msg;
    PARAM p1, p2;
};

enum class MouseMode { None, MoveWindow, SizeWindow, ScrollThumb };
enum class KeyMode { None, MoveWindow, SizeWindow };

struct KitState {
    Terminal* terminal = nullptr;
    std::unique_ptr<Terminal> ownedTerminal;
    bool started = false;
    bool closing = false;          // the application window is going: modal loops end
    bool stopDelivered = false;

    std::vector<Window*> windows;  // every live window
    std::vector<Window*> overlays; // dialogs, boxes, menus, notices in z-order
    Window* app = nullptr;
    Window* focus = nullptr;
    std::deque<PostedMessage> queue;

    ScreenBuffer screen;
    int linesWhenMade = 0;         // the display's lines when the application window was made
    bool shadows = true;

    std::string appName = "";
    std::vector<std::string> arguments;
    std::string programPathOverride;

    long long nextTickMs = 0;
    bool colonShown = true;

    MouseMode mouseMode = MouseMode::None;
    KeyMode keyMode = KeyMode::None;
    Window* mouseTarget = nullptr;
    Window* lastClicked = nullptr;  // a double click counts only on the window of its first click
    int mouseX = 0, mouseY = 0;
};

KitState& state();
Terminal* activeTerminal();

// Runs passes of the message loop until the window has ended or the run is
// closing.
void runModal(Window* wnd);
// One pass: present the screen, deliver input, then posted messages.
void dispatchOnce();
// Puts the composed screen on the terminal now (before long work).
void refreshScreen();
void setFocus(Window* wnd);
void purgeMessages(const Window* wnd);

// The kit ran out of memory: close everything, tell the user, end the run.
// Throws nothing, even when there is no memory left to tell it with.
void outOfMemory() noexcept;

// Memory taken outside the fallible heap (texts, lists, queues) fails by
// throwing std::bad_alloc. The kit's surface and every message it delivers
// run inside this guard, so such a failure ends in the same out-of-memory
// handling as a failing heap block: what was taken below is released as the
// stack unwinds (everything owns its memory), the user is told, and the call
// reports failure the ordinary way. No exception crosses a window procedure's
// caller, so program code sees only results, as it expects.
template <typename R, typename F>
R guardMemory(R failed, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        outOfMemory();
        return failed;
    }
}

template <typename F>
void guardMemory(F&& body) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

}  // namespace kit
