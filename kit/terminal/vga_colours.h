#pragma once
// VGA attribute bytes as a terminal can show them.
#include <array>
#include <cstdint>

namespace kit::vga {

// VGA numbers blue as 1 and red as 4, ANSI the other way round.
inline constexpr int toAnsi(int vga) {
    constexpr std::array<int, 8> ansiOf = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansiOf[static_cast<std::size_t>(vga & 7)] + ((vga & 8) ? 8 : 0);
}

inline constexpr int foreground(std::uint8_t attr) { return attr & 0x0F; }
inline constexpr int background(std::uint8_t attr) { return (attr >> 4) & 0x0F; }

// How light a VGA colour looks, 0 (black) to 300 (white).
inline constexpr int luminance(int vga) {
    const int boost = (vga & 8) ? 1 : 0;
    const int r = ((vga & 4) ? 2 : 0) + boost;
    const int g = ((vga & 2) ? 2 : 0) + boost;
    const int b = ((vga & 1) ? 2 : 0) + boost;
    return (r * 30 + g * 59 + b * 11) / 3;
}

// A colour attribute on a terminal without colours: light on dark stays
// normal, dark on light becomes reverse video, a bright foreground bold, and
// the monochrome adapter's underline colour underlined.
struct MonoLook {
    bool reverse = false;
    bool bold = false;
    bool underline = false;
    bool operator==(const MonoLook&) const = default;
};

inline constexpr MonoLook monoLook(std::uint8_t attr) {
    const int fg = foreground(attr), bg = background(attr);
    MonoLook look;
    look.reverse = luminance(bg) > luminance(fg);
    look.bold = !look.reverse && (fg & 8) != 0;
    look.underline = !look.reverse && bg == 0 && (fg & 7) == 1;
    return look;
}

}  // namespace kit::vga
