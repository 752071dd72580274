#pragma once
// Text boxes: lines with colour changes, links, scrolling.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int textBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintTextBox(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> textBoxCursor(const Window* wnd);

}  // namespace kit
