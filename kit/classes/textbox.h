#pragma once
// Text boxes: lines with colour changes, links, scrolling.
#include <string>
#include <vector>

#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

// A stretch of shown columns on one line of a text box: a help link.
struct TextSpan {
    int line = 0;
    int first = 0, last = -1;  // inclusive; last < first: nothing shown
};

struct TextBoxRecord : RecordOfType<TextBoxRecord> {
    std::vector<std::string> lines;
    std::vector<TextSpan> spans;  // its links; selection picks one
    int selection = -1;
    int wtop = 0;                 // the first line shown
    int wleft = 0;                // the first column shown
};
inline TextBoxRecord* textBoxRecord(Window* wnd) { return recordOf<TextBoxRecord>(wnd); }
inline const TextBoxRecord* textBoxRecord(const Window* wnd) { return recordOf<TextBoxRecord>(wnd); }

int textBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintTextBox(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> textBoxCursor(const Window* wnd);

}  // namespace kit
