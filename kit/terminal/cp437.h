#pragma once
// Code page 437, the character set of the text-mode screen, and how to show
// it on terminals that are not: Unicode where the terminal speaks UTF-8, line
// drawing or plain ASCII where it does not.
#include <cstdint>
#include <string>
#include <string_view>

namespace kit::cp437 {

// The Unicode character that shows the CP437 character. 0 stays 0 (a blank
// on the screen); every other code has its own distinct character.
char32_t toUnicode(std::uint8_t ch);

// The CP437 code that shows as this Unicode character, or -1 when none does.
int fromUnicode(char32_t u);

// UTF-8 bytes of one Unicode character (nothing for an invalid one).
std::string utf8(char32_t u);
// A CP437 text as UTF-8, one character per byte (0 becomes a blank).
std::string toUtf8(std::string_view cp437Text);

// The terminal line-drawing glyphs a CP437 character can fall back to
// (the terminfo description's alternate character set); None when it is not one of them.
enum class LineGlyph {
    None,
    HLine, VLine,
    UpperLeft, UpperRight, LowerLeft, LowerRight,
    LeftTee, RightTee, TopTee, BottomTee, Plus,
    Board,      // the shades
    Block,      // full and half blocks
    Bullet, Diamond, Degree, PlusMinus, LessEqual, GreaterEqual, Pi, Sterling,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
};
LineGlyph lineGlyph(std::uint8_t ch);

// A printable ASCII character that stands in for the CP437 character where
// neither Unicode nor line drawing is to be had.
char toAscii(std::uint8_t ch);

}  // namespace kit::cp437
