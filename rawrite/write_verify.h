#pragma once
// Writing the image to the start of the target and reading it back.
#include <optional>

#include "failure.h"
#include "image.h"
#include "target.h"

namespace rawrite {

// Replaces a file target's contents, or overwrites the start of a device,
// and flushes it to the medium.
std::optional<Failure> writeImage(const Image& image, const Target& target);

// Reads the target back past any cache and compares every byte.
std::optional<Failure> verifyImage(const Image& image, const Target& target);

}  // namespace rawrite
