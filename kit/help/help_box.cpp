/*
 * Fits the fixed help dialog table to one topic and finds a place for it on the screen.
 * helpBoxSize turns the topic's measurements into sizes, HelpBoxCopy applies them to its own copy
 * of the table, and placedBeside picks a position next to the asking window.
 */
#include "kit/help/help_box.h"

#include <algorithm>


namespace kit {
namespace {

constexpr std::array<ControlDef, 5> helpBoxControls{{
    {TEXTBOX, 1, 1, 0, 40, nullptr, ID_HELPTEXT, "ID_HELPTEXT"},
    {BUTTON, 0, 0, 1, 8, "  ~Close ", ID_CANCEL, "ID_CANCEL"},
    {BUTTON, 10, 0, 1, 8, "  ~Back  ", ID_BACK, "ID_BACK"},
    {BUTTON, 20, 0, 1, 8, "<< ~Prev ", ID_PREV, "ID_PREV"},
    {BUTTON, 30, 0, 1, 8, " ~Next >>", ID_NEXT, "ID_NEXT"},
}};

}  // namespace

const DialogDef HelpBox{"HelpBox", nullptr, -1, -1, 0, 45, helpBoxControls};

// For 30 lines of width 50 on a 25 by 80 screen: 15 text lines, box width 56, text width 52,
// height 22, buttons on row 18 and shifted by 8.
HelpBoxSize helpBoxSize(int lineCount, int width, int screenLines, int screenColumns) {
    HelpBoxSize s;
    // A text always keeps one line in view, however small the screen.
    s.textLines = std::min(std::max(0, lineCount), std::max(1, screenLines - 10));
    // A topic wider than the screen is cut to it; its text scrolls sideways.
    s.width = std::min(std::max(width + 6, 45), std::max(45, screenColumns));
    s.textWidth = std::min(std::max(width + 2, 40), s.width - 4);
    s.height = s.textLines + 7;
    s.buttonRow = s.textLines + 3;
    s.buttonShift = (s.width - 40) / 2;
    return s;
}

// table_ points into title_ and controls_ of this same object, which is why copying is deleted and
// the table must not outlive it.
HelpBoxCopy::HelpBoxCopy(const HelpBoxSize& size, std::string title, int left, int top)
    : title_(std::move(title)), controls_(helpBoxControls), table_(HelpBox) {
    for (ControlDef& c : controls_) {
        if (c.cls == TEXTBOX) {
            c.h = size.textLines;
            c.w = size.textWidth;
            // An empty text has nothing to scroll: the focus starts on Close.
            if (size.textLines == 0) c.enabled = 0;
        } else {
            c.x += size.buttonShift;
            c.y = size.buttonRow;
        }
    }
    table_.title = title_.c_str();
    table_.x = left;
    table_.y = top;
    table_.h = size.height;
    table_.w = size.width;
    table_.controls = controls_;
}

void HelpBoxCopy::disable(int command) {
    for (ControlDef& c : controls_)
        if (c.command == command) c.enabled = 0;
}

// Rect edges are inclusive, so asker.right + 1 is the first free column: an asker ending at column
// 29 leaves room for a width of 45 on 80 columns, since 30 + 45 = 75.
Rect placedBeside(const Rect& asker, int height, int width, int columns, int rows) {
    const int top = std::clamp(asker.top, 0, std::max(0, rows - height));
    const int left = std::clamp(asker.left, 0, std::max(0, columns - width));
    if (asker.right + 1 + width <= columns) return Rect::sized(asker.right + 1, top, height, width);
    if (asker.left - width >= 0) return Rect::sized(asker.left - width, top, height, width);
    if (asker.bottom + 1 + height <= rows) return Rect::sized(left, asker.bottom + 1, height, width);
    if (asker.top - height >= 0) return Rect::sized(left, asker.top - height, height, width);
    // No side holds the window whole, so it will overlap the asker; equal room goes to the right.
    const bool rightRoomier = columns - 1 - asker.right >= asker.left;
    return Rect::sized(rightRoomier ? std::max(0, columns - width) : 0, top, height, width);
}

}  // namespace kit
