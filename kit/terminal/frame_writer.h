#pragma once
// The bytes that bring the terminal from what it shows to the next frame,
// gathered in one buffer and written in one call: cursor moves, colour and
// attribute changes and characters, from the terminal's own description.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/terminal/terminal.h"

namespace kit {

class FrameWriter {
public:
    // Reads the terminal's sequences; once its terminfo description is read.
    void load(bool utf8, bool mono, int colours);
    // The terminal's size, for what its last column and line need.
    void setSize(int rows, int cols) {
        rows_ = rows;
        cols_ = cols;
    }

    // What changed between shown and next (both width x height cells of the
    // buffer; w x h of them are on the terminal), into the pending bytes.
    // A full frame clears the terminal first and draws every cell.
    void frame(const std::vector<Cell>& shown, const ScreenBuffer& next, int w, int h, bool full);
    void moveTo(int x, int y);
    void showCursor(bool on);
    // The plain pen: no colour, no attribute.
    void penPlain() { reset(); }
    // A sequence of the terminal's description (padding honoured).
    void put(std::string_view capabilityValue);
    void putRaw(std::string_view bytes) { out_ += bytes; }
    // Writes what is pending in one call; false when nothing was.
    bool flush();
    // Something else wrote: the position and the pen are no longer known.
    void forget();
    bool pending() const { return !out_.empty(); }

private:
    struct Look {
        int fg = -1, bg = -1;  // ANSI colour numbers; -1 without colour
        bool bold = false, reverse = false, underline = false;
        bool operator==(const Look&) const = default;
    };
    struct alignas(8) Glyph {
        std::array<char, 4> bytes{};
        std::uint8_t size = 0;
        bool alternate = false;  // from the line-drawing set
        bool blank = false;      // shows as a plain space
    };
    // A cursor move or an erasure: the parameters when it is written
    // straight, else the expanded sequence.
    struct Sequence {
        enum class Kind { Cup, Hpa, Cuf1, Cuf, Ech, El } kind = Kind::Cup;
        int a = 0, b = 0;
        bool straight = false;
        std::size_t size = 0;
        std::string expanded;
    };

    void penFor(std::uint8_t attr, bool alternate);
    void glyph(int x, int y, Cell c);
    // The screen's last cell on a terminal that scrolls when it is written
    // and cannot switch its margins off: written in the cell before it, then
    // pushed there by inserting that cell's own character in front of it.
    void lastCellByInsertion(int x, int y, Cell before, Cell last);
    void reset();
    // The shortest way there from where the cursor stands.
    Sequence movement(int x, int y) const;
    void write(const Sequence& s);
    std::string colour(const std::string& cap, int c) const;
    // Blanks written by erasing them in the pen's colours: how many cells
    // from x on it covers, 0 when writing them is as cheap.
    int erasure(const Cell* row, int x, int w, Sequence& how) const;
    // From x, where the cursor stands in the cell's pen: the cells that need
    // only their characters. The first cell not written.
    int run(const Cell* row, const Cell* was, int x, int w, bool cleared);
    // Unchanged cells before x rewritten when that is cheaper than a move.
    void rewriteGap(const Cell* row, int x, int y);

    std::string out_;
    std::array<Look, 256> looks_{};
    std::array<Glyph, 256> glyphs_{};
    // Per attribute: the plain pen's look; blanks in it may be erased.
    std::array<bool, 256> plain_{}, erasable_{};
    bool mono_ = true;
    // What the terminal has now.
    Look pen_{};
    bool penKnown_ = false;
    bool alternateOn_ = false;
    bool alternateKnown_ = false;
    int penAttr_ = -1;
    int cx_ = -1, cy_ = -1;
    int rows_ = 0, cols_ = 0;

    std::string cup_, hpa_, cuf_, cuf1_, setaf_, setab_;
    std::string sgr0_, bold_, rev_, smul_, smacs_, rmacs_, civis_, cnorm_, rmam_, smam_, clear_;
    // The usual forms of the moves are written straight, without the
    // terminal library's parameter interpreter.
    bool ansiCup_ = false, ansiHpa_ = false, ansiCuf_ = false, ansiEch_ = false;
    std::string ech_, el_;
    bool erasesInColour_ = false;  // erased cells take the background colour
    std::array<std::string, 16> foregrounds_{}, backgrounds_{};
    bool sgr0EndsAlternate_ = false;
    bool autoMargin_ = false, eatNewline_ = false;
    std::string ich1_, ich_, smir_, rmir_, ip_;
    bool insertsLastCell_ = false;
};

}  // namespace kit
