#pragma once
// Message boxes: a dialog whose question form also answers to Y and N.
#include "kit/core/window.h"

namespace kit {

int messageBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);

}  // namespace kit
