#pragma once
// Drawing into the cell buffer, clipped to a rectangle.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/core/window.h"
#include "kit/terminal/terminal.h"

namespace kit {

namespace glyph {
inline constexpr std::uint8_t lightShade = 176, mediumShade = 177, darkShade = 178;
inline constexpr std::uint8_t vline = 179, hline = 196, tl = 218, tr = 191, bl = 192, br = 217;
inline constexpr std::uint8_t dvline = 186, dhline = 205, dtl = 201, dtr = 187, dbl = 200, dbr = 188;
inline constexpr std::uint8_t teeLeft = 195, teeRight = 180;
inline constexpr std::uint8_t block = 219, lowerHalf = 220, upperHalf = 223;
inline constexpr std::uint8_t upArrow = 30, downArrow = 31, updown = 18, controlBox = 240;
}  // namespace glyph

// Sets count cells from first on to value.
void fillCells(Cell* first, std::size_t count, Cell value);

class Canvas {
public:
    Canvas(ScreenBuffer& screen, Rect clip);
    Canvas clippedTo(Rect r) const;
    const Rect& clip() const { return clip_; }

    void put(int x, int y, std::uint8_t ch, std::uint8_t attr);
    // Writes text; returns the column after it.
    int text(int x, int y, std::string_view s, std::uint8_t attr);
    // Text in which "~" marks the hot-key letter, drawn in hotAttr.
    int hotText(int x, int y, std::string_view s, std::uint8_t attr, std::uint8_t hotAttr);
    void fill(Rect r, std::uint8_t ch, std::uint8_t attr);
    void frame(Rect r, bool doubleLine, std::uint8_t attr);
    // Darkens the column to the right and the line below r.
    void shadow(Rect r);

private:
    ScreenBuffer* screen_;
    Rect clip_;
};

// Length of a text as shown, without its "~" marks.
int shownLength(std::string_view s);
// The hot-key letter of a text (lower case), 0 when it has none.
char hotKeyOf(std::string_view s);

}  // namespace kit
