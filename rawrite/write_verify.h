#pragma once
// Writing the image to the start of the target and reading it back.
#include <cstdint>
#include <optional>

#include "failure.h"
#include "image.h"
#include "target.h"

namespace rawrite {

// Replaces a file target's contents, or overwrites the start of a device,
// and flushes it to the medium. written: the bytes that reached the target,
// also when it fails.
std::optional<Failure> writeImage(const Image& image, const Target& target, std::uint64_t& written);

// Reads the target back past any cache and compares every byte.
std::optional<Failure> verifyImage(const Image& image, const Target& target);

}  // namespace rawrite
