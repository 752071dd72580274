#pragma once
// List boxes: lines, the selected line, scrolling, the vertical scroll bar.
#include "kit/classes/class_table.h"
#include "kit/core/text_lines.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

struct ListBoxRecord : RecordOfType<ListBoxRecord> {
    TextLines items;
    int selection = -1;  // the selected line
    int wtop = 0;        // the first line shown
};
inline ListBoxRecord* listBoxRecord(Window* wnd) { return recordOf<ListBoxRecord>(wnd); }
inline const ListBoxRecord* listBoxRecord(const Window* wnd) { return recordOf<ListBoxRecord>(wnd); }

int listBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintListBox(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> listBoxCursor(const Window* wnd);

// Tells the list's dialog of a new selected line or a choice.
void notifyLine(Window* listBox, int notice);

}  // namespace kit
