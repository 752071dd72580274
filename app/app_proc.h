#pragma once
#include "kit/kit.h"

namespace app {

// The application window's procedure: the program's commands, About, Exit.
int AppProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);

}  // namespace app
