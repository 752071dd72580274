#include "kit/terminal/terminal_features.h"

#include <algorithm>
#include <array>

namespace kit::features {

namespace {

// Terminals that honour the window-resize request, by the start of TERM.
constexpr std::array<std::string_view, 9> resizableTerminals = {
    "xterm", "tmux", "screen", "vte", "gnome", "konsole", "rxvt", "alacritty", "foot",
};

}  // namespace

bool canResize(std::string_view term) {
    return std::any_of(resizableTerminals.begin(), resizableTerminals.end(),
                       [&](std::string_view prefix) { return term.starts_with(prefix); });
}

std::string resizeRequest(int lines, int columns) {
    return "\033[8;" + std::to_string(lines) + ";" + std::to_string(columns) + "t";
}

}  // namespace kit::features
