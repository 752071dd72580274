#pragma once
// The help window's table and how it is fitted to a topic and placed.
#include <array>
#include <string>

#include "kit/core/window.h"
#include "kit/kit.h"

namespace kit {

inline constexpr int ID_HELPTEXT = 71, ID_BACK = 72, ID_PREV = 73, ID_NEXT = 74;

extern const DialogDef HelpBox;

// Sizes for a topic of lineCount text lines and the given measured width,
// within a screen of screenLines and screenColumns.
struct HelpBoxSize {
    int textLines = 0;    // lines the text area shows
    int textWidth = 0;
    int height = 0, width = 0;
    int buttonRow = 0;
    int buttonShift = 0;  // added to each button's column in the table
};
HelpBoxSize helpBoxSize(int lineCount, int width, int screenLines, int screenColumns = 80);

// A copy of HelpBox fitted to one topic; lives as long as its window.
class HelpBoxCopy {
public:
    HelpBoxCopy(const HelpBoxSize& size, std::string title, int left, int top);
    HelpBoxCopy(const HelpBoxCopy&) = delete;
    HelpBoxCopy& operator=(const HelpBoxCopy&) = delete;

    const DialogDef& table() const { return table_; }
    void disable(int command);

private:
    std::string title_;
    std::array<ControlDef, 5> controls_;
    DialogDef table_;
};

// Where a window of this size goes beside the window at asker: to its right,
// its left, below or above it where it fits whole, else on the side with more
// room, kept on the screen.
Rect placedBeside(const Rect& asker, int height, int width, int columns, int rows);

}  // namespace kit
