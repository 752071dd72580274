#pragma once
// Push buttons.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int buttonProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintButton(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> buttonCursor(const Window* wnd);

}  // namespace kit
