#pragma once
// A terminal smaller than the screen the program was drawn for gets a notice
// in place of a clipped screen.
#include "kit/terminal/terminal.h"

namespace kit {

inline constexpr int neededColumns = 80;
inline constexpr int neededRows = 24;

// True while the active terminal is below 80 columns or 24 lines.
bool terminalTooSmall();
// The notice, centred: the present size and the size needed.
void paintSizeNotice(ScreenBuffer& screen);

}  // namespace kit
