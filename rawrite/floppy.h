#pragma once
#include <cstdint>

namespace rawrite {

// An image file standing in for a drive takes any floppy image, up to the
// largest floppy format (2.88 MB); anything bigger is no floppy image.
inline constexpr std::uint64_t largestFloppyBytes = 2'949'120;

// The writer writes floppy drives only, and DOS has two: A: and B:.
constexpr bool isFloppyLetter(char letter) {
    return letter == 'A' || letter == 'B' || letter == 'a' || letter == 'b';
}

}  // namespace rawrite
