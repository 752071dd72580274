#pragma once
// Single-line edit boxes.
#include <string_view>

#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int editBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintEditBox(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> editBoxCursor(const Window* wnd);

void setEditText(Window* editBox, std::string_view text);

}  // namespace kit
