#pragma once
// Everything one run of the kit holds.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/window.h"
#include "kit/terminal/terminal.h"

namespace kit {

struct PostedMessage {
    Window* wnd;
    MESSAGE msg;
    PARAM p1, p2;
};

enum class MouseMode { None, MoveWindow, SizeWindow, ScrollThumb };
enum class KeyMode { None, MoveWindow, SizeWindow };

// The screen's size as the kit last learnt it from its terminal.
struct ScreenSize {
    int columns = 80;
    int rows = 25;
};

// No frame composed yet, or the last one composed outside the loop.
inline constexpr unsigned long long noComposition = ~0ULL;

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
    ScreenSize size;               // written by learnScreenSize alone
    int linesWhenMade = 0;         // the display's lines when the application window was made
    bool shadows = true;
    // A scheme of two tones (monochrome, reverse): the focus is told by
    // inversion alone.
    bool twoTones = false;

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

    // Counts what may change the screen: a message, a window made or gone,
    // input, a new size. A frame of the loop whose count is the one composed
    // last shows nothing new (a wait that timed out) and is not composed
    // again (kit/loop/queue.cpp).
    unsigned long long changes = 0;
    unsigned long long composedAt = noComposition;
};

// Drops what was posted for the window and is not delivered yet.
void purgeMessages(const Window* wnd);

// The run's one record; asked for everywhere, so kept where every caller
// can have it without a call.
inline KitState& state() {
    static KitState st;
    return st;
}
// What is on the screen may change from here.
inline void noteChange() { ++state().changes; }
// The terminal while the kit runs on it, else null.
Terminal* activeTerminal();

// The screen's size has one owner: it is learnt from the terminal where the
// terminal can have changed it (start, a resize) and asked for everywhere else.
void learnScreenSize(const Terminal& term);
const ScreenSize& screenSize();
// The help box's height rule: the screen's rows on an EGA or VGA, else 25.
int screenHeightByRule();


}  // namespace kit
