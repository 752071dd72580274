#pragma once
// The application window: title line, menu bar, desktop, status bar.
#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

int applicationProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintApplication(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> applicationCursor(const Window* wnd);

void layoutApplication(Window* app);
// A new size of the screen: the window fills it, or as an icon stands at its
// bottom.
void fitApplicationToScreen(Window* app, int columns, int rows);
void closeApplication(Window* app);

}  // namespace kit
