/*
 * Decides whether the terminal is smaller than the kit needs and, for that case, replaces the
 * whole frame with a short centred message. The same test steers both drawing and input:
 * composeScreen paints no windows while it holds, and key and mouse events stop before they reach
 * one. The text is rebuilt from the current sizes on each call, so no state is kept between
 * frames.
 */
#include "kit/loop/size_notice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "kit/core/kit_state.h"

namespace kit {

namespace {

constexpr std::uint8_t noticeAttr = 0x07;
constexpr std::uint8_t sizeAttr = 0x0F;

void centred(ScreenBuffer& screen, int y, std::string_view text, std::uint8_t attr) {
    if (y < 0 || y >= screen.height) return;
    const int len = static_cast<int>(text.size());
    // On 60 columns a text of 24 starts at 18; one wider than the screen starts at 0 and loses its
    // end.
    const int x0 = std::max(0, (screen.width - len) / 2);
    for (int i = 0; i < len && x0 + i < screen.width; ++i)
        screen.at(x0 + i, y) = Cell{static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]), attr};
}

// "<lead>WxH." in a buffer long enough for any two ints.
class SizeLine {
public:
    // The view points into this object, so it lasts until the next say(); two lines shown together
    // need two objects.
    std::string_view say(std::string_view lead, int columns, int rows) {
        length_ = 0;
        put(lead);
        number(columns);
        put("x");
        number(rows);
        put(".");
        return {text_.data(), length_};
    }

private:
    void put(std::string_view part) {
        for (const char c : part)
            if (length_ < text_.size()) text_[length_++] = c;
    }
    void number(int value) {
        // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion always fits.
        std::array<char, 12> digits{};
        const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        put({digits.data(), static_cast<std::size_t>(end - digits.data())});
    }

    std::array<char, 64> text_{};
    std::size_t length_ = 0;
};

}  // namespace

bool terminalTooSmall() {
    const Terminal* term = activeTerminal();
    // Either direction being short is enough; exactly the needed size passes.
    return term != nullptr && (screenSize().columns < neededColumns || screenSize().rows < neededRows);
}

void paintSizeNotice(ScreenBuffer& screen) {
    std::fill(screen.cells.begin(), screen.cells.end(), Cell{' ', noticeAttr});
    screen.cursorVisible = false;
    screen.cursorPlaced = false;
    // Drawn on every frame while the terminal is too small: its lines are
    // written into buffers of their own rather than built on the heap.
    SizeLine actual, needed;
    const std::array<std::pair<std::string_view, std::uint8_t>, 3> lines = {{
        {actual.say("The terminal is ", screen.width, screen.height), sizeAttr},
        {needed.say("It needs at least ", neededColumns, neededRows), noticeAttr},
        {"Alt+F4 ends the program.", noticeAttr},
    }};
    // On very few lines the first lines matter most.
    const int shown = std::min(static_cast<int>(lines.size()), screen.height);
    // With 20 rows the lines take rows 8 to 10; with 2 rows the Alt+F4 line is dropped.
    const int top = std::max(0, (screen.height - shown) / 2);
    for (int i = 0; i < shown; ++i)
        centred(screen, top + i, lines[static_cast<std::size_t>(i)].first, lines[static_cast<std::size_t>(i)].second);
}

}  // namespace kit
