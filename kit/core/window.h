#pragma once
// The kit's window record and the tree it lives in.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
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

struct Window;

// A class's own data. Each class declares its record in its own header
// (kit/classes/<class>.h) and reaches it through that header's accessor. The
// window owns it; it stands in the window's own block of the fallible heap,
// just after the window (kit/classes/class_window.cpp), so a window is still
// one request that fails or not. A record per class behind this base rather
// than a std::variant of them all: the window record stands on a floor below
// the classes and cannot name their records, and a class added beside the
// kit's own brings its record without touching this file.
struct ClassRecord {
    ClassRecord() = default;
    ClassRecord(const ClassRecord&) = delete;
    ClassRecord& operator=(const ClassRecord&) = delete;
    virtual ~ClassRecord() = default;
    // Another window goes: a record that names it forgets it.
    virtual void forget(const Window* /*gone*/) {}
    // Whether the record is of the type whose tag is given, or of one
    // derived from it (recordOf asks).
    virtual bool isOfType(const void* /*tag*/) const noexcept { return false; }
};
// A class's record derives from this, naming itself, and its base record
// when it extends another class's: its type is then told by one call and a
// comparison of addresses, on every read of a window's data, where a
// dynamic_cast compares type names.
template <typename Self, typename Base = ClassRecord>
struct RecordOfType : Base {
    static constexpr char typeTag{};
    bool isOfType(const void* tag) const noexcept override { return tag == &typeTag || Base::isOfType(tag); }
};
struct ClassRecordEnd {
    void operator()(ClassRecord* record) const noexcept { record->~ClassRecord(); }
};
using ClassRecordPtr = std::unique_ptr<ClassRecord, ClassRecordEnd>;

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

    // Its place in a dialog, for a window of any class that stands in one.
    const ControlDef* control = nullptr;
    int command = 0;
    bool enabled = true;

    ClassRecordPtr record;           // its class's own data: null for a class without any
};

// The record of class R (or of a class derived from R's), else null.
template <typename R>
R* recordOf(Window* wnd) {
    ClassRecord* record = wnd ? wnd->record.get() : nullptr;
    return record && record->isOfType(&R::typeTag) ? static_cast<R*>(record) : nullptr;
}
template <typename R>
const R* recordOf(const Window* wnd) {
    return recordOf<R>(const_cast<Window*>(wnd));
}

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
