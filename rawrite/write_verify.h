#pragma once
// Writing the image to the start of the target and reading it back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rawrite/failure.h"
#include "rawrite/image.h"
#include "rawrite/target.h"

namespace rawrite {

// Replaces a file target's contents, or overwrites the start of a device,
// and flushes it to the medium. written: the bytes that reached the target,
// also when it fails.
std::optional<Failure> writeImage(const Image& image, const Target& target, std::uint64_t& written);

// Reads the target back past any cache and compares every byte.
std::optional<Failure> verifyImage(const Image& image, const Target& target);

// Where a target read back first differs from the image: at a byte that
// differs, or where the target ends before the image does.
struct Difference {
    std::uint64_t at = 0;
    bool ends = false;
};

// Reads the target past any cache, as the verify does, showing progress
// under the phase's name ("Verifying"); nothing when it holds the image.
Result<std::optional<Difference>> compareWithImage(const Image& image, const Target& target,
                                                   std::string_view phase);

// "first difference at byte 1000 (0x3E8)", "it ends at byte 1000".
std::string differenceText(const Difference& difference);

}  // namespace rawrite
