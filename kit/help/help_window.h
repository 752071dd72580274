#pragma once
// The help window: a topic in a modal window with its links and buttons.
#include "kit/core/window.h"

namespace kit {

bool showHelpTopic(Window* wnd, const char* name);
// Where the open help window goes on a screen of the kit's size now: as one
// opened there for the same window would go.
Rect helpWindowPlace(const Window* helpWindow);

}  // namespace kit
