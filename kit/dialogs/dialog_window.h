#pragma once
// A dialog or box window: made, placed, run modally and put away.
#include "kit/core/window.h"

namespace kit {

// A dialog of the given class (DIALOG, HELPBOX) from its table, run modally.
bool showDialogAs(CLASS cls, Window* parent, const DialogDef& dialog, WNDPROC proc);
// The pieces it is made of, for boxes and pop-ups that have no table.
Rect centredOnScreen(int height, int width);
Window* makeDialogWindow(CLASS cls, const char* title, Rect rect, Window* parent, WNDPROC proc);
// Runs a dialog or box window modally and puts it away; true when it ended with ID_OK.
bool runDialogWindow(Window* dlg);

}  // namespace kit
