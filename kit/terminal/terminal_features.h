#pragma once
// What the kit asks of a terminal that its terminfo description does not
// say: the mouse tracking it turns on and off, and the window-resize request
// with the terminals that honour it. Everything else comes from terminfo.
#include <string>
#include <string_view>

namespace kit::features {

// Button-event tracking (presses, releases, and motion only while a button
// is held, which dragging needs) in SGR form, which has no limit of 223
// columns. Never any-motion tracking: a mouse moved over the screen must not
// wake the program. Only sent where the description lists a mouse key.
inline constexpr std::string_view dragTrackingOn = "\033[?1002h\033[?1006h";
inline constexpr std::string_view mouseTrackingOff = "\033[?1006l\033[?1002l";

// True if a terminal of this TERM honours the window-resize request; the
// Linux console and plain VT emulations do not.
bool canResize(std::string_view term);

// The request that asks the terminal's window for this many lines and
// columns.
std::string resizeRequest(int lines, int columns);

}  // namespace kit::features
