#pragma once
// The status bar: "F1=Help", the status text, the clock.
#include <string>

#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int statusBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintStatusBar(Window* wnd, Canvas& canvas);
// The clock as the bar shows it, its colon shown or blank.
std::string clockText(const TimeOfDay& t, bool colon);

}  // namespace kit
