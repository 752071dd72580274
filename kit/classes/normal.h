#pragma once
// The base of every class: focus, showing, closing, painting requests, and
// what every handler asks about a window's dialog.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int normalProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
// Paints a window as its class's row says.
void paintWindow(Window* wnd, Canvas& canvas);
// A plain window: its standard colour and, with HASBORDER, a frame.
void paintNormal(Window* wnd, Canvas& canvas);

// The dialog or box a control stands in (the window itself when it is one).
Window* dialogOf(Window* control);
void notifyDialog(Window* control, int notice);
// Gives the window the focus.
void setFocus(Window* wnd);
bool isActiveWindow(const Window* wnd);

}  // namespace kit
