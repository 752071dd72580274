#pragma once
// A window of a class: its record on the fallible heap, given its class's
// colours and put into the tree.
#include "kit/core/window.h"

namespace kit {

// Null when there is no memory for it (the kit's out-of-memory handling has
// run then).
Window* createWindow(CLASS cls, const char* title, Rect rect, int attrib, Window* parent,
                     WNDPROC proc);

}  // namespace kit
