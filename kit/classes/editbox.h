#pragma once
// Single-line edit boxes.
#include <string_view>

#include "kit/classes/class_table.h"
#include <cstddef>
#include <string>

#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

struct EditBoxRecord : RecordOfType<EditBoxRecord> {
    std::string text;
    int cursor = 0;                // the cursor's column in the text
    int wtop = 0;                  // the first column shown
    std::size_t editLimit = 255;   // the most characters it takes
};
inline EditBoxRecord* editBoxRecord(Window* wnd) { return recordOf<EditBoxRecord>(wnd); }
inline const EditBoxRecord* editBoxRecord(const Window* wnd) { return recordOf<EditBoxRecord>(wnd); }

int editBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintEditBox(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> editBoxCursor(const Window* wnd);

void setEditText(Window* editBox, std::string_view text);

}  // namespace kit
