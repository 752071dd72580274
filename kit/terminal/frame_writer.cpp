/*
 * Compares two screens of character cells and turns the difference into terminal bytes, which
 * collect in one string until flush() sends them to standard output. load() comes first: it turns
 * terminfo strings into ready tables, one look per attribute and one glyph per character, so that
 * drawing is mostly table lookups. frame() then walks the rows and picks a way to draw for a
 * changed cell: an erasure, a run of bare characters, a single glyph, or an insertion for the
 * screen's last cell. Moves and pen changes are left out where the tracked cursor, pen and
 * character set already fit. That tracking must agree with the terminal, so output from elsewhere
 * calls for forget(), and setSize() must be current before cells are drawn.
 */
#include "kit/terminal/frame_writer.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <type_traits>


#include "kit/terminal/cp437.h"
#include "kit/terminal/terminfo.h"
#include "kit/terminal/vga_colours.h"
#include "platform/signal_end.h"

namespace kit {

namespace {

void writeAll(std::string_view bytes) { platform::writeFully(STDOUT_FILENO, bytes); }

// The VT100 line-drawing character for a glyph, as the terminal's acsc
// capability lists it against the character that the terminal wants.
char vt100Character(cp437::LineGlyph g) {
    using G = cp437::LineGlyph;
    switch (g) {
    case G::HLine: return 'q';
    case G::VLine: return 'x';
    case G::UpperLeft: return 'l';
    case G::UpperRight: return 'k';
    case G::LowerLeft: return 'm';
    case G::LowerRight: return 'j';
    case G::LeftTee: return 't';
    case G::RightTee: return 'u';
    case G::TopTee: return 'w';
    case G::BottomTee: return 'v';
    case G::Plus: return 'n';
    case G::Board: return 'a';
    case G::Block: return '0';
    case G::Bullet: return '~';
    case G::Diamond: return '`';
    case G::Degree: return 'f';
    case G::PlusMinus: return 'g';
    case G::LessEqual: return 'y';
    case G::GreaterEqual: return 'z';
    case G::Pi: return '{';
    case G::Sterling: return '}';
    case G::ArrowUp: return '-';
    case G::ArrowDown: return '.';
    case G::ArrowLeft: return ',';
    case G::ArrowRight: return '+';
    case G::None: break;
    }
    // Zero is the "no counterpart" answer that alternateCharacter() passes on, which makes load()
    // fall back to ASCII.
    return 0;
}

// What the terminal shows a VT100 line-drawing character by, in its
// alternate set; 0 when its acsc has none.
char alternateCharacter(const std::string& acsc, char vt100) {
    if (vt100 == 0) return 0;
    // acsc is a list of pairs, the VT100 character first and the terminal's own second. In "qDxE",
    // looking up 'x' matches at index 2 and gives 'E'. The bound i + 1 keeps an odd trailing
    // character from being read as a pair.
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
        if (acsc[i] == vt100) return acsc[i + 1];
    return 0;
}

// The gap of unchanged cells that is cheaper written again than jumped.
constexpr int longestRewrittenGap = 4;

// Rows are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

// The colour forms of the common descriptions, expanded here as the terminal
// library's parameter interpreter would: the cases of eight, sixteen and 256
// colours in one, and a number between literal text.
constexpr std::string_view eightSixteenOrMoreForeground =
    "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
// Both strings are matched byte for byte in colour(), so a description that differs in one
// character takes the general path there.
constexpr std::string_view eightSixteenOrMoreBackground =
    "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
constexpr std::string_view numberOnly = "%p1%d";

// Sizes a number without formatting it, so that movement() can compare sequences by length: 120
// goes to 12, then 1, giving 3. Right for zero and above; a minus sign would not be counted.
std::size_t digitCount(int n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

std::string decimal(int n) {
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    return std::string(digits.data(), end);
}

}  // namespace

// The tables depend on the capabilities read before them: erasable_ needs erasesInColour_, the
// colour strings need setaf_ and setab_, and the glyphs need smacs_. Keep that order when adding
// to it.
void FrameWriter::load(bool utf8, bool mono, int colours) {
    cup_ = terminfo::text("cup");
    hpa_ = terminfo::text("hpa");
    cuf_ = terminfo::text("cuf");
    cuf1_ = terminfo::text("cuf1");
    setaf_ = terminfo::text("setaf");
    setab_ = terminfo::text("setab");
    sgr0_ = terminfo::text("sgr0");
    bold_ = terminfo::text("bold");
    rev_ = terminfo::text("rev");
    smul_ = terminfo::text("smul");
    smacs_ = terminfo::text("smacs");
    rmacs_ = terminfo::text("rmacs");
    civis_ = terminfo::text("civis");
    cnorm_ = terminfo::text("cnorm");
    rmam_ = terminfo::text("rmam");
    smam_ = terminfo::text("smam");
    clear_ = terminfo::text("clear");
    ech_ = terminfo::text("ech");
    el_ = terminfo::text("el");
    ansiEch_ = ech_ == "\033[%p1%dX";
    erasesInColour_ = terminfo::flag("bce");
    autoMargin_ = terminfo::flag("am");
    eatNewline_ = terminfo::flag("xenl");
    ich1_ = terminfo::text("ich1");
    // Expanded once for a count of one, since lastCellByInsertion() opens a single cell.
    ich_ = terminfo::expand(terminfo::text("ich"), 1);
    smir_ = terminfo::text("smir");
    rmir_ = terminfo::text("rmir");
    ip_ = terminfo::text("ip");
    // The insertion detour is for terminals that wrap at once in the last column and cannot have
    // their margins switched off. It also needs some way to insert: a one-shot sequence, or an
    // insert mode that can be both entered and left.
    insertsLastCell_ = autoMargin_ && !eatNewline_ && (rmam_.empty() || smam_.empty()) &&
                       (!ich1_.empty() || !ich_.empty() || (!smir_.empty() && !rmir_.empty()));
    // Straight, not through tiparm: a screen in 15 us, not 41-68; scattered moves 50 us, not 500-735 (bench_frame_writer).
    ansiCup_ = cup_ == "\033[%i%p1%d;%p2%dH";
    ansiHpa_ = hpa_ == "\033[%i%p1%dG";
    ansiCuf_ = cuf_ == "\033[%p1%dC";
    for (int c = 0; c < 16; ++c) {
        foregrounds_[static_cast<std::size_t>(c)] = colour(setaf_, c);
        backgrounds_[static_cast<std::size_t>(c)] = colour(setab_, c);
    }
    // On some terminals sgr0 also leaves the line-drawing set. reset() has to know, or penFor()
    // would take the set to be still on and print letters in place of lines.
    sgr0EndsAlternate_ = !rmacs_.empty() && sgr0_.find(rmacs_) != std::string::npos;
    mono_ = mono || setaf_.empty() || setab_.empty();

    for (int a = 0; a < 256; ++a) {
        const auto attr = static_cast<std::uint8_t>(a);
        Look& l = looks_[static_cast<std::size_t>(a)];
        l = Look{};
        if (mono_) {
            const vga::MonoLook m = vga::monoLook(attr);
            l.reverse = m.reverse;
            l.bold = m.bold;
            l.underline = m.underline;
        } else {
            int fg = vga::foreground(attr), bg = vga::background(attr);
            if (colours < 16) {
                // Eight colours: a bright foreground is the bold dark one, a
                // bright background has to do with the dark form.
                l.bold = (fg & 8) != 0;
                // With eight colours, foreground 12 becomes bold (12 & 8) plus colour 4 (12 & 7),
                // while background 12 simply becomes 4.
                fg &= 7;
                bg &= 7;
            }
            l.fg = vga::toAnsi(fg);
            l.bg = vga::toAnsi(bg);
        }
        plain_[static_cast<std::size_t>(a)] = l == Look{};
        // An erased cell has no character to carry bold, reverse or underline, so such looks are
        // excluded. A coloured blank also needs a terminal that erases in the current background;
        // without that, just the plain look can be erased.
        erasable_[static_cast<std::size_t>(a)] =
            !l.bold && !l.reverse && !l.underline && (erasesInColour_ || plain_[static_cast<std::size_t>(a)]);
    }
    const std::string acsc(terminfo::text("acsc"));
    for (int ch = 0; ch < 256; ++ch) {
        Glyph& g = glyphs_[static_cast<std::size_t>(ch)];
        g = Glyph{};
        // The space stands in for a character without a usable UTF-8 form, including one longer
        // than the four bytes a Glyph holds.
        g.bytes[0] = ' ';
        g.size = 1;
        if (utf8) {
            const char32_t u = cp437::toUnicode(static_cast<std::uint8_t>(ch));
            const std::string bytes = cp437::utf8(u);
            if (u != 0 && !bytes.empty() && bytes.size() <= g.bytes.size()) {
                g.size = static_cast<std::uint8_t>(bytes.size());
                std::copy(bytes.begin(), bytes.end(), g.bytes.begin());
            }
        } else {
            const char acs = alternateCharacter(acsc, vt100Character(cp437::lineGlyph(static_cast<std::uint8_t>(ch))));
            if (acs != 0 && !smacs_.empty()) {
                g.bytes[0] = acs;
                g.alternate = true;
            } else {
                g.bytes[0] = cp437::toAscii(static_cast<std::uint8_t>(ch));
            }
        }
        // Judged by the bytes to be sent, not the character code, so different codes that come out
        // as a space share the blank shortcuts.
        g.blank = g.size == 1 && g.bytes[0] == ' ';
    }
    // penAttr_ may name an attribute whose look has just changed, so the next drawing has to set
    // the pen afresh.
    forget();
}

// A colour's sequence; the usual forms without the parameter interpreter.
std::string FrameWriter::colour(const std::string& cap, int c) const {
    const bool foreground = cap == eightSixteenOrMoreForeground;
    if (foreground || cap == eightSixteenOrMoreBackground) {
        std::string s = "\033[";
        // Colour 12 as a foreground gives "9" and 12 - 8, so ESC [ 94 m; as a background it gives
        // ESC [ 104 m.
        if (c < 8) s += (foreground ? "3" : "4") + decimal(c);
        else if (c < 16) s += (foreground ? "9" : "10") + decimal(c - 8);
        else s += (foreground ? "38;5;" : "48;5;") + decimal(c);
        return s + "m";
    }
    // Literal text around one number: the text as it is.
    const std::string_view form = cap;
    // For "\033[3%p1%dm" and colour 4, the text before is "\033[3" and the text after is "m",
    // giving "\033[34m". A further % on either side means more for the interpreter to do, so such
    // a form goes to terminfo::expand().
    const auto number = form.find(numberOnly);
    if (number == std::string_view::npos) return terminfo::expand(cap, c);
    const std::string_view before = form.substr(0, number), after = form.substr(number + numberOnly.size());
    if (before.find('%') != std::string_view::npos || after.find('%') != std::string_view::npos)
        return terminfo::expand(cap, c);
    return std::string(before) + decimal(c) + std::string(after);
}

void FrameWriter::put(std::string_view capabilityValue) { terminfo::appendWithDelays(capabilityValue, out_); }

// pen_ and alternateOn_ keep their old values, which count for nothing while their known flags are
// false. The -1 values match no attribute and no cell, so the next moveTo() to a cell sends a full
// cursor address.
void FrameWriter::forget() {
    penKnown_ = false;
    alternateKnown_ = false;
    penAttr_ = -1;
    cx_ = cy_ = -1;
}

void FrameWriter::reset() {
    put(sgr0_);
    pen_ = Look{};
    penKnown_ = true;
    // The plain pen belongs to no particular attribute, so penFor() must compare looks again
    // instead of taking its early return.
    penAttr_ = -1;
    if (sgr0EndsAlternate_) {
        alternateOn_ = false;
        alternateKnown_ = true;
    }
}

void FrameWriter::moveTo(int x, int y) {
    if (x == cx_ && y == cy_) return;
    write(movement(x, y));
    cx_ = x;
    cy_ = y;
}

// Starts from the full cursor address, which works from anywhere, and replaces it with a shorter
// candidate. From column 4 to 10 on row 0, the ANSI forms cost 7 bytes for ESC [ 1;11 H, 5 for ESC
// [ 11 G and 4 for ESC [ 6 C, so the last one wins.
FrameWriter::Sequence FrameWriter::movement(int x, int y) const {
    using Kind = Sequence::Kind;
    const auto straight = [](Kind kind, int a, int b, std::size_t size) {
        return Sequence{kind, a, b, true, size, {}};
    };
    const auto expanded = [](Kind kind, std::string s) {
        const std::size_t size = s.size();
        return Sequence{kind, 0, 0, false, size, std::move(s)};
    };
    Sequence best = ansiCup_ ? straight(Kind::Cup, y + 1, x + 1, 4 + digitCount(y + 1) + digitCount(x + 1))
                             : expanded(Kind::Cup, terminfo::expand(cup_, y, x));
    // The other moves keep the row, and the relative ones count from the present column, so both
    // must be known.
    if (y == cy_ && cx_ >= 0) {
        const auto consider = [&best](Sequence s) {
            // A size of zero means the terminal lacks the capability; without this test the
            // missing move would win as the shortest.
            if (s.size != 0 && s.size < best.size) best = std::move(s);
        };
        if (!hpa_.empty())
            consider(ansiHpa_ ? straight(Kind::Hpa, x + 1, 0, 3 + digitCount(x + 1))
                              : expanded(Kind::Hpa, terminfo::expand(hpa_, x)));
        if (x == cx_ + 1) consider(Sequence{Kind::Cuf1, 0, 0, false, cuf1_.size(), {}});
        if (x > cx_ && !cuf_.empty())
            consider(ansiCuf_ ? straight(Kind::Cuf, x - cx_, 0, 3 + digitCount(x - cx_))
                              : expanded(Kind::Cuf, terminfo::expand(cuf_, x - cx_)));
    }
    return best;
}

void FrameWriter::write(const Sequence& s) {
    using Kind = Sequence::Kind;
    // Cuf1 and El carry neither numbers nor an expanded string, so they must be handled before the
    // test of straight, which would send their empty text.
    if (s.kind == Kind::Cuf1) return put(cuf1_);
    if (s.kind == Kind::El) return put(el_);
    if (!s.straight) return put(s.expanded);
    // "\033[", the numbers, the final byte: put together, then appended
    // once. An int takes at most 11 characters.
    constexpr std::size_t longestInt = 11;
    std::array<char, 2 + longestInt + 1 + longestInt + 1> text{};
    char* at = text.data();
    const auto number = [&at](int n) { at = std::to_chars(at, at + longestInt, n).ptr; };
    *at++ = '\033';
    *at++ = '[';
    // Numbers are already in the form the terminal wants: a Cup with a = 3 and b = 10 becomes ESC
    // [ 3 ; 10 H, row first.
    number(s.a);
    if (s.kind == Kind::Cup) {
        *at++ = ';';
        number(s.b);
    }
    *at++ = s.kind == Kind::Cup ? 'H' : s.kind == Kind::Hpa ? 'G' : s.kind == Kind::Cuf ? 'C' : 'X';
    out_.append(text.data(), at);
}

void FrameWriter::showCursor(bool on) { put(on ? cnorm_ : civis_); }

void FrameWriter::penFor(std::uint8_t attr, bool alternate) {
    if (penKnown_ && penAttr_ == attr && alternateKnown_ && alternateOn_ == alternate) return;
    // Adding bold, reverse or underline needs just its own sequence, but dropping one goes through
    // reset(). That sets the pen's colours back to -1, so the colours below are sent again.
    const Look& l = looks_[attr];
    // An attribute is taken away only by starting from the plain pen.
    if (!penKnown_ || (pen_.bold && !l.bold) || (pen_.reverse && !l.reverse) ||
        (pen_.underline && !l.underline))
        reset();
    if (l.bold && !pen_.bold) put(bold_);
    if (l.reverse && !pen_.reverse) put(rev_);
    if (l.underline && !pen_.underline) put(smul_);
    if (!mono_) {
        if (l.fg != pen_.fg) put(foregrounds_[static_cast<std::size_t>(l.fg & 15)]);
        if (l.bg != pen_.bg) put(backgrounds_[static_cast<std::size_t>(l.bg & 15)]);
    }
    pen_ = l;
    penAttr_ = attr;
    // Comes after the possible reset(), which may itself have ended the line-drawing set;
    // switching earlier could be undone by it.
    if (!alternateKnown_ || alternateOn_ != alternate) {
        put(alternate ? smacs_ : rmacs_);
        alternateOn_ = alternate;
        alternateKnown_ = true;
    }
}

void FrameWriter::glyph(int x, int y, Cell c) {
    const Glyph& g = glyphs_[c.ch];
    const bool lastCell = x == cols_ - 1 && y == rows_ - 1;
    // Writing the bottom right cell would scroll a terminal that wraps at once. Margins are
    // therefore switched off around that one character where both sequences exist. A terminal with
    // eatNewline_ holds the wrap back until another character arrives, so it can do without them.
    const bool marginOff = lastCell && autoMargin_ && !rmam_.empty() && !smam_.empty();
    // Without a way to keep the terminal from scrolling, the last cell stays
    // (the frame pushes it there by an insertion where the terminal can).
    if (lastCell && autoMargin_ && !marginOff && !eatNewline_) return;
    moveTo(x, y);
    penFor(c.attr, g.alternate);
    if (marginOff) put(rmam_);
    out_.append(g.bytes.data(), g.size);
    if (marginOff) put(smam_);
    if (x == cols_ - 1) {
        cx_ = cy_ = -1;  // at the margin: where the cursor stands differs between terminals
    } else {
        cx_ = x + 1;
    }
}

// On 80 columns, with x = 79, the last character is first written at column 78. The cursor goes
// back to 78, and inserting the cell before pushes it to 79. The caller must ensure x > 0.
void FrameWriter::lastCellByInsertion(int x, int y, Cell before, Cell last) {
    const Glyph& lastGlyph = glyphs_[last.ch];
    const Glyph& beforeGlyph = glyphs_[before.ch];
    moveTo(x - 1, y);
    penFor(last.attr, lastGlyph.alternate);
    out_.append(lastGlyph.bytes.data(), lastGlyph.size);
    cx_ = x;  // short of the margin: nothing wrapped
    moveTo(x - 1, y);
    // A one-shot insertion opens a gap that the character then fills; in insert mode the character
    // makes its own room, so the mode is entered just before it and left right after.
    const bool insertMode = ich1_.empty() && ich_.empty();
    if (!insertMode) put(ich1_.empty() ? ich_ : ich1_);
    penFor(before.attr, beforeGlyph.alternate);
    if (insertMode) put(smir_);
    out_.append(beforeGlyph.bytes.data(), beforeGlyph.size);
    put(ip_);
    if (insertMode) put(rmir_);
    cx_ = cy_ = -1;  // on the last cell, where terminals differ
}

int FrameWriter::erasure(const Cell* row, int x, int w, Sequence& how) const {
    using Kind = Sequence::Kind;
    const Cell c = row[x];
    if (!glyphs_[c.ch].blank || !erasable_[c.attr]) return 0;
    int k = 1;
    while (x + k < w && row[x + k] == c) ++k;
    // The erasure leaves the cursor where it was: what follows needs a move.
    if (x + k == cols_ && !el_.empty()) {
        // Reaching the terminal's right edge allows erasing to the end of the line, whose length
        // does not grow with the number of cells.
        how = Sequence{Kind::El, 0, 0, false, el_.size(), {}};
    } else if (!ech_.empty()) {
        if (ansiEch_) {
            how = Sequence{Kind::Ech, k, 0, true, 3 + digitCount(k), {}};
        } else {
            how.kind = Kind::Ech;
            how.straight = false;
            how.expanded = terminfo::expand(ech_, k);
            how.size = how.expanded.size();
        }
        // The 5 allows for the move needed afterwards. With the ANSI form, 10 blanks cost 5 + 5
        // bytes and are written out as spaces; 11 cost the same 10 and are erased.
        if (how.size + 5 >= static_cast<std::size_t>(k)) return 0;
    } else {
        return 0;
    }
    // how may be filled in even when the answer is 0, so it is to be used just for a positive
    // count.
    return how.size < static_cast<std::size_t>(k) ? k : 0;
}

void FrameWriter::rewriteGap(const Cell* row, int x, int y) {
    bool cheap = true;
    std::size_t bytes = 0;
    // The caller has checked that the cursor is on this row and left of x. One gap cell in another
    // pen or character set ends the idea, since switching there and back would cost more than the
    // move.
    for (int gx = cx_; gx < x && cheap; ++gx) {
        const Cell g = row[gx];
        const Glyph& gl = glyphs_[g.ch];
        cheap = penKnown_ && g.attr == penAttr_ && gl.alternate == alternateOn_ && alternateKnown_;
        bytes += gl.size;
    }
    // With the ANSI forms, three one-byte cells cost 3 bytes against 4 for ESC [ 3 C and are
    // rewritten; four cells tie and are left for the later moveTo().
    if (cheap && bytes < movement(x, y).size)
        for (int gx = cx_; gx < x; ++gx) glyph(gx, y, row[gx]);
}

int FrameWriter::run(const Cell* row, const Cell* was, int x, int w, bool cleared) {
    const std::uint8_t attr = row[x].attr;
    const bool alternate = glyphs_[row[x].ch].alternate;
    // Blanks in this pen that may be skipped or erased go the long way.
    const bool blanksStop = (cleared && plain_[attr]) || erasable_[attr];
    // Stops short of the last column, after which the cursor's place is uncertain. The caller's
    // test x + 1 < cols_ leaves at least one cell to write.
    const int end = std::min(w, cols_ - 1);
    const std::size_t start = out_.size();
    // Grown to four bytes per cell up front, because each copy writes four bytes even for a
    // shorter glyph; the final resize cuts off the surplus.
    out_.resize(start + Glyph{}.bytes.size() * static_cast<std::size_t>(end - x));
    char* at = out_.data() + start;
    // All four bytes copied, the glyph's own counted.
    const auto copy = [&at](const Glyph& g) {
        std::memcpy(at, g.bytes.data(), g.bytes.size());
        at += g.size;
    };
    // The first cell is taken without the tests below, since the caller has settled that it must
    // be written. This guarantees progress even on a blank that was not worth erasing.
    copy(glyphs_[row[x].ch]);
    int k = x + 1;
    for (; k < end; ++k) {
        const Cell c = row[k];
        if (c.attr != attr) break;
        const Glyph& g = glyphs_[c.ch];
        if (g.alternate != alternate || (g.blank && blanksStop) || (was != nullptr && was[k] == c)) break;
        copy(g);
    }
    out_.resize(static_cast<std::size_t>(at - out_.data()));
    cx_ = k;
    return k;
}

void FrameWriter::frame(const std::vector<Cell>& shown, const ScreenBuffer& next, int w, int h, bool full) {
    const bool cleared = full && !clear_.empty();
    if (full) {
        // The pen is made plain before clearing, because a terminal that erases in colour would
        // otherwise fill the screen with the last background.
        reset();
        put(clear_);
        cx_ = cy_ = cleared ? 0 : -1;
        // Most cells take one to three bytes: one growth for the frame.
        out_.reserve(out_.size() + 3 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    }
    // Rows lie next.width cells apart in both buffers, while w cells of each are drawn; stepping
    // by w would slant the picture when the two differ.
    const auto width = static_cast<std::size_t>(next.width);
    for (int y = 0; y < h; ++y) {
        const Cell* row = next.cells.data() + static_cast<std::size_t>(y) * width;
        const Cell* was = full ? nullptr : shown.data() + static_cast<std::size_t>(y) * width;
        if (!full && std::memcmp(row, was, static_cast<std::size_t>(w) * sizeof(Cell)) == 0) continue;
        for (int x = 0; x < w; ++x) {
            const Cell c = row[x];
            if (!full && was[x] == c) continue;
            const Glyph& g = glyphs_[c.ch];
            // A cleared terminal already shows a plain blank.
            if (cleared && g.blank && plain_[c.attr]) continue;
            // A short run of unchanged cells in the pen already set is
            // written again when that is cheaper than a move over it.
            if (!full && cy_ == y && cx_ >= 0 && x > cx_ && x - cx_ <= longestRewrittenGap) rewriteGap(row, x, y);
            if (g.blank && erasable_[c.attr]) {
                Sequence how;
                if (const int erased = erasure(row, x, w, how); erased > 0) {
                    moveTo(x, y);
                    // An erasure prints no character, so the present character set is kept and no
                    // switch is spent on it.
                    penFor(c.attr, alternateKnown_ && alternateOn_);
                    write(how);
                    // One less than the count, as the loop's own ++x adds the last step; the run
                    // below does the same.
                    x += erased - 1;
                    continue;
                }
            }
            // The cursor on the cell and the pen set: only the character.
            if (x == cx_ && y == cy_ && x + 1 < cols_ && penKnown_ && penAttr_ == c.attr && alternateKnown_ &&
                alternateOn_ == g.alternate) {
                x = run(row, was, x, w, cleared) - 1;
                continue;
            }
            // Has to come before glyph(), which leaves this cell undrawn on such a terminal. A
            // one-column screen has no cell to insert from, hence x > 0.
            if (insertsLastCell_ && x == cols_ - 1 && y == rows_ - 1 && x > 0) {
                lastCellByInsertion(x, y, row[x - 1], c);
                continue;
            }
            glyph(x, y, c);
        }
    }
}

// The tracked cursor and pen describe the terminal as it will be after the pending bytes, so
// sending them changes nothing in that state.
bool FrameWriter::flush() {
    if (out_.empty()) return false;
    writeAll(out_);
    out_.clear();
    return true;
}

}  // namespace kit
