#pragma once
// Fixed text lines of dialogs.
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int textProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintText(Window* wnd, Canvas& canvas);

}  // namespace kit
