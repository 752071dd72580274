#include "kit/loop/size_notice.h"

#include <algorithm>
#include <array>
#include <string>

#include "kit/core/kit_state.h"

namespace kit {

namespace {

constexpr std::uint8_t noticeAttr = 0x07;
constexpr std::uint8_t sizeAttr = 0x0F;

void centred(ScreenBuffer& screen, int y, const std::string& text, std::uint8_t attr) {
    if (y < 0 || y >= screen.height) return;
    const int len = static_cast<int>(text.size());
    const int x0 = std::max(0, (screen.width - len) / 2);
    for (int i = 0; i < len && x0 + i < screen.width; ++i)
        screen.at(x0 + i, y) = Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr};
}

}  // namespace

bool terminalTooSmall() {
    const Terminal* term = activeTerminal();
    return term != nullptr && (screenSize().columns < neededColumns || screenSize().rows < neededRows);
}

void paintSizeNotice(ScreenBuffer& screen) {
    std::fill(screen.cells.begin(), screen.cells.end(), Cell{' ', noticeAttr});
    screen.cursorVisible = false;
    screen.cursorPlaced = false;
    const std::array<std::pair<std::string, std::uint8_t>, 3> lines = {{
        {"The terminal is " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ".",
         sizeAttr},
        {"It needs at least " + std::to_string(neededColumns) + "x" + std::to_string(neededRows) + ".",
         noticeAttr},
        {"Alt+F4 ends the program.", noticeAttr},
    }};
    // On very few lines the first lines matter most.
    const int shown = std::min(static_cast<int>(lines.size()), screen.height);
    const int top = std::max(0, (screen.height - shown) / 2);
    for (int i = 0; i < shown; ++i)
        centred(screen, top + i, lines[static_cast<std::size_t>(i)].first, lines[static_cast<std::size_t>(i)].second);
}

}  // namespace kit
