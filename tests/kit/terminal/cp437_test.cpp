// The CP437 table and its fallbacks.
#include <gtest/gtest.h>

#include <set>

#include "kit/terminal/cp437.h"

namespace {

using kit::cp437::LineGlyph;

// The code is an int so that a failure message prints it as a hex number; a std::uint8_t would be
// streamed as a character.
struct Known {
    int code;
    char32_t unicode;
};

// Written out by hand because the round trip below can't notice two codes that have traded places.
// Codes under 0x20 and 0x7F count as pictures here, not as control characters.
const Known knownCharacters[] = {
    {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
    {0x01, U'\u263A'}, {0x10, U'\u25BA'}, {0x1E, U'\u25B2'},
    {0x80, U'\u00C7'}, {0x81, U'\u00FC'}, {0x82, U'\u00E9'}, {0x9C, U'\u00A3'}, {0xA5, U'\u00D1'},
    {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'},                   // shades
    {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xDA, U'\u250C'}, {0xBF, U'\u2510'},
    {0xC0, U'\u2514'}, {0xD9, U'\u2518'}, {0xC3, U'\u251C'}, {0xB4, U'\u2524'},
    {0xC2, U'\u252C'}, {0xC1, U'\u2534'}, {0xC5, U'\u253C'},                   // single box
    {0xBA, U'\u2551'}, {0xCD, U'\u2550'}, {0xC9, U'\u2554'}, {0xBB, U'\u2557'},
    {0xC8, U'\u255A'}, {0xBC, U'\u255D'}, {0xCC, U'\u2560'}, {0xB9, U'\u2563'},
    {0xCB, U'\u2566'}, {0xCA, U'\u2569'}, {0xCE, U'\u256C'},                   // double box
    {0xD5, U'\u2552'}, {0xB8, U'\u2555'}, {0xD4, U'\u2558'}, {0xBE, U'\u255B'}, // mixed box
    {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'}, {0xDE, U'\u2590'}, {0xDF, U'\u2580'},
    {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFB, U'\u221A'},
    {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
};

TEST(Cp437, KnownCharactersMapToTheirUnicodeForms) {
    for (const Known& k : knownCharacters)
        EXPECT_EQ(static_cast<std::uint32_t>(kit::cp437::toUnicode(static_cast<std::uint8_t>(k.code))),
                  static_cast<std::uint32_t>(k.unicode))
            << std::hex << k.code;
}

// Each code needs a Unicode character of its own, or the way back would be ambiguous. So code 0
// can't map to U+0020, which 0x20 holds, even though toUtf8 and toAscii show it as a space.
TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
    std::set<char32_t> seen;
    // The counter is an int: a std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int c = 0; c < 256; ++c) {
        const char32_t u = kit::cp437::toUnicode(static_cast<std::uint8_t>(c));
        EXPECT_TRUE(seen.insert(u).second) << "two codes show as U+" << std::hex << static_cast<std::uint32_t>(u);
        EXPECT_EQ(kit::cp437::fromUnicode(u), c) << std::hex << c;
    }
}

// The answer is -1, outside 0..255, since 0 is itself a code. U+2503, the heavy vertical line,
// checks that no near match such as 0xB3 (U+2502) is offered.
TEST(Cp437, UnicodeWithoutACp437FormHasNone) {
    for (char32_t u : {U'\u20AC', U'\u4E00', U'\U0001F600', U'\u2503'})
        EXPECT_EQ(kit::cp437::fromUnicode(u), -1) << std::hex << static_cast<std::uint32_t>(u);
}

TEST(Cp437, TextBecomesUtf8CharacterByCharacter) {
    EXPECT_EQ(kit::cp437::toUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
    EXPECT_EQ(kit::cp437::toUtf8("A\xB0z"), "A\u2591z");
    // The length is given because a plain literal would end at the zero byte and come out empty.
    EXPECT_EQ(kit::cp437::toUtf8(std::string_view("\0x", 2)), " x");
    EXPECT_EQ(kit::cp437::utf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

// The glyph is the terminal's line-drawing character to use for the code, and ascii is the plain
// character for when there is none.
struct Fallback {
    int code;
    LineGlyph glyph;
    char ascii;
};

// Single and double lines share a glyph, yet 0xC4 falls back to '-' and 0xCD to '=', so the ASCII
// form can't be worked out from the glyph. None marks codes without a line-drawing form, such as
// 0x82, which becomes a plain 'e'.
const Fallback fallbacks[] = {
    {0xC4, LineGlyph::HLine, '-'},      {0xCD, LineGlyph::HLine, '='},
    {0xB3, LineGlyph::VLine, '|'},      {0xBA, LineGlyph::VLine, '|'},
    {0xDA, LineGlyph::UpperLeft, '+'},  {0xC9, LineGlyph::UpperLeft, '+'},
    {0xBF, LineGlyph::UpperRight, '+'}, {0xBB, LineGlyph::UpperRight, '+'},
    {0xC0, LineGlyph::LowerLeft, '+'},  {0xC8, LineGlyph::LowerLeft, '+'},
    {0xD9, LineGlyph::LowerRight, '+'}, {0xBC, LineGlyph::LowerRight, '+'},
    {0xC3, LineGlyph::LeftTee, '+'},    {0xCC, LineGlyph::LeftTee, '+'},
    {0xB4, LineGlyph::RightTee, '+'},   {0xB9, LineGlyph::RightTee, '+'},
    {0xC2, LineGlyph::TopTee, '+'},     {0xCB, LineGlyph::TopTee, '+'},
    {0xC1, LineGlyph::BottomTee, '+'},  {0xCA, LineGlyph::BottomTee, '+'},
    {0xC5, LineGlyph::Plus, '+'},       {0xCE, LineGlyph::Plus, '+'},
    {0xB0, LineGlyph::Board, '#'},      {0xB2, LineGlyph::Board, '#'},
    {0xDB, LineGlyph::Block, '#'},      {0x10, LineGlyph::ArrowRight, '>'},
    {0x1F, LineGlyph::ArrowDown, 'v'},  {0x82, LineGlyph::None, 'e'},
    {0x41, LineGlyph::None, 'A'},       {0x00, LineGlyph::None, ' '},
};

TEST(Cp437, LineDrawingAndAsciiFallbacks) {
    for (const Fallback& f : fallbacks) {
        const auto ch = static_cast<std::uint8_t>(f.code);
        EXPECT_EQ(kit::cp437::lineGlyph(ch), f.glyph) << std::hex << f.code;
        EXPECT_EQ(kit::cp437::toAscii(ch), f.ascii) << std::hex << f.code;
    }
}

TEST(Cp437, EveryAsciiFallbackIsPrintable) {
    for (int c = 0; c < 256; ++c) {
        const char a = kit::cp437::toAscii(static_cast<std::uint8_t>(c));
        // The range ends before 0x7F, which is DEL. A byte with the high bit set fails too,
        // whether char is signed or not.
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << c;
    }
}

}  // namespace
