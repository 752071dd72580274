#pragma once
// Which help F1 asks for in a dialog or message box.
#include "kit/core/window.h"

namespace kit {

// The F1 chain: control, dialog, class name.
void helpForControl(Window* control);

}  // namespace kit
