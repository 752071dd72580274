#pragma once
// The only interface through which the kit reaches a terminal.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

namespace kit {

// One character cell as text-mode video memory holds it: a CP437 character
// and an attribute byte (foreground + 16 x background, VGA colour numbers).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// A terminal's or the screen's size goes columns before rows, as terminals
// say it (80x25); a window's goes height before width (kit/core/window.h).
struct ScreenBuffer {
    int width = 0;   // columns
    int height = 0;  // rows
    std::vector<Cell> cells;
    int cursorX = 0, cursorY = 0;
    bool cursorVisible = false;
    // Hidden, the cursor still goes to cursorX, cursorY when this is set:
    // what follows the cursor (a screen reader) finds the focus there.
    bool cursorPlaced = false;

    // What the cells then hold is left to the caller, which paints them all:
    // a smaller screen keeps its room, and only cells never had are made.
    void resize(int columns, int rows) {
        const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
        // The cells first: when they cannot be had, the old size still holds.
        if (count > cells.capacity()) cells.reserve(count);
        cells.resize(count);
        width = columns;
        height = rows;
    }
    Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
    const Cell& at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

struct Event {
    enum class Kind {
        None,        // time-out
        Key,         // key holds a kit key code
        MouseDown,   // x, y: screen cell
        MouseUp,
        MouseDouble,
        MouseDrag,   // moved with the left button held
        Wheel,       // key: -1 a notch up, +1 a notch down; x, y: the pointer's cell
        Resize,      // the terminal changed its size
        Quit,        // SIGTERM, SIGHUP or SIGINT arrived
    };
    Kind kind = Kind::None;
    int key = 0;
    int x = 0, y = 0;
};

struct TimeOfDay {
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
};

class Terminal {
public:
    virtual ~Terminal() = default;

    // Takes the terminal (alternate screen, raw keys, mouse). False when it
    // cannot be had.
    virtual bool start() = 0;
    // After start() failed on a terminal of a type that cannot be driven:
    // one line that says which type and what it lacks. Empty otherwise.
    virtual std::string startFailure() const { return {}; }
    // Gives everything back as it was before start().
    virtual void stop() = 0;

    // The size the screen is laid out for; it follows the terminal when the
    // kit takes a Resize event.
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    // The lines the terminal has right now, asked of it afresh: after a child
    // program or a switch of lines, rows() may not have caught up yet.
    virtual int measuredRows() const { return rows(); }
    virtual platform::Adapter adapter() const = 0;
    virtual int videoMode() const = 0;
    virtual bool hasColour() const = 0;

    // Writes the cells that differ from what was last presented.
    virtual void present(const ScreenBuffer& screen) = 0;
    // True while more input already waits to be read: the kit then puts the
    // frame off until it has caught up, as no one would see it.
    virtual bool inputPending() const { return false; }
    // The terminal's contents are unknown: the next present writes everything.
    virtual void invalidate() = 0;

    // Waits at most timeoutMs for an event.
    virtual Event nextEvent(int timeoutMs) = 0;
    virtual long long monotonicMs() = 0;
    virtual TimeOfDay timeOfDay() = 0;

    // Around the DOS shell: the user's own screen back, normal modes.
    virtual void leaveForShell() = 0;
    virtual void returnFromShell() = 0;
    // Around a tool that writes on our screen: normal modes, same screen.
    virtual void handOverToChild() = 0;
    virtual void takeBackFromChild() = 0;

    // While a child runs with or without the terminal: a descriptor that is
    // readable when a signal came for us (-1 when there is none), and
    // whether one of them asked the run to end.
    virtual int signalFd() const { return -1; }
    virtual bool endRequested() const { return false; }
    // Drops the keys and mouse reports typed ahead: what was typed while a
    // child ran, or while work went on, answers no question shown later.
    virtual void dropTypedAhead() {}

    // Asks the terminal for another number of lines. The terminal answers
    // later, with a Resize event.
    virtual void setLines(int lines) = 0;
    // Writes text at the cursor on the user's screen (the DOS shell's line).
    virtual void writeRaw(const std::string& text) = 0;
};

}  // namespace kit
