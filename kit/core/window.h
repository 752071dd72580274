#pragma once
// The kit's window record and the tree it lives in.
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/core/text_lines.h"
#include "platform/heap.h"

namespace kit {

struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // Height before width, as in ControlDef, DialogDef and MakeWindow.
    static Rect sized(int left, int top, int height, int width) {
        return Rect{left, top, left + width - 1, top + height - 1};
    }
    bool operator==(const Rect&) const = default;
};

// Four colour pairs per window: standard, selected, frame, highlight.
enum ColorPair { STD_COLOR, SELECT_COLOR, FRAME_COLOR, HILITE_COLOR };
struct Colors {
    unsigned char fg[4] = {7, 0, 7, 15};
    unsigned char bg[4] = {0, 7, 0, 0};
    unsigned char attr(ColorPair p) const {
        return static_cast<unsigned char>((fg[p] & 0x0F) | ((bg[p] & 0x0F) << 4));
    }
};

enum class WindowState { Normal, Minimized, Maximized };

// A stretch of shown columns on one line of a text box: a help link.
struct TextSpan {
    int line = 0;
    int first = 0, last = -1;  // inclusive; last < first: nothing shown
};

struct Window {
    CLASS cls = NORMAL;
    std::string title;
    Rect rect;
    int attrib = 0;
    Window* parent = nullptr;
    std::vector<Window*> children;   // z-order, last on top
    WNDPROC proc = nullptr;
    Colors colors;
    bool overlay = false;            // drawn above the application window, not clipped to it
    bool notice = false;             // a momentary window: shown, takes no input
    bool hidden = false;

    // Text content: TEXT and message lines, edit text.
    std::vector<std::string> lines;
    TextLines items;                 // list box entries
    std::string text;
    int selection = -1;              // list box / menu highlight
    int wtop = 0;                    // first shown line or column
    int wleft = 0;                   // a text box's first shown column
    int cursor = 0;                  // edit box cursor column in text
    std::size_t editLimit = 255;     // the most characters an edit box takes
    std::vector<TextSpan> spans;     // text box: its links; selection picks one

    // Dialog controls.
    const ControlDef* control = nullptr;
    int command = 0;
    bool enabled = true;

    // Dialogs and message boxes.
    const DialogDef* dialog = nullptr;
    bool ended = false;
    int endCommand = 0;
    MessageKind messageKind = MessageKind::Information;

    // Application window.
    Window* menuBar = nullptr;
    Window* statusBar = nullptr;
    std::string statusText;
    WindowState state = WindowState::Normal;
    Rect restoreRect;

    // Menu bar and pull-downs.
    const MenuBarDef* menu = nullptr;
    const PullDownDef* pulldown = nullptr;
    int menuIndex = -1;              // menu bar: highlighted title; pull-down: its menu
    bool active = false;             // menu bar: a title is highlighted
    Window* openMenu = nullptr;      // menu bar: the open pull-down
    Window* focusBeforeMenu = nullptr;
    bool systemMenu = false;         // pull-down: the System Menu
    std::vector<char> disabledItems; // pull-down: selections that cannot be chosen
    int textRow = 1;                 // boxes: the line of the first text line
};

bool isWindow(const Window* wnd);
// Screen area inside the frame, title line, menu bar and status bar.
Rect clientRect(const Window* wnd);
bool hasAttrib(const Window* wnd, int bits);

// Takes a new window record into the kit's list and its parent's children:
// into both or, when there is no room, into neither (std::bad_alloc).
// Windows are made by createWindow (kit/classes/class_window.h).
Window* adoptWindow(platform::HeapPtr<Window> made);
void destroyWindow(Window* wnd);
void destroyAllWindows();
// Moves a window and everything inside it.
void moveWindowBy(Window* wnd, int dx, int dy);
// Moves a window by as much of (dx, dy) as keeps its title line reachable on
// the screen: the top line stays on the screen and so do at least a few of its
// columns. Any distance the terminal can report is safe. Gives the distance
// moved.
std::pair<int, int> moveWindowWithin(Window* wnd, long long dx, long long dy);
// The smallest window that sizing leaves.
inline constexpr int minimumWindowHeight = 6, minimumWindowWidth = 20;
// Puts the lower right corner of a window at (right, bottom) as far as the
// screen's edges allow (a moved window past them may only shrink), keeping at
// least the smallest size given.
void sizeWindowToCorner(Window* wnd, long long right, long long bottom, int minHeight, int minWidth);

}  // namespace kit
