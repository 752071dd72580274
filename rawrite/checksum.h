#pragma once
// The check of an image against the CD's checksum lists before anything is
// written. The lists (names and kinds in checksum.cpp) are looked for in the
// image's folder and every folder above it up to the CD's root, or for a
// host path up to the root of the file system the image lies on. A list
// that names the image decides: a line naming it with another digest, with
// a malformed one, or a list that cannot be read stops the write. Lines
// naming other files do not matter, however they look. The hash is taken of
// the image's bytes in memory, the same bytes that are then written.
#include <string>

#include "rawrite/checksum_hash.h"
#include "rawrite/failure.h"
#include "rawrite/image.h"

namespace rawrite {

// What vouched for the image, for the user: "checked against D:\MD5SUMS",
// or "no checksum list names this image" when no check was possible. Told
// on the report channel too (a vouch line) before the check's last percent.
// A failure (exit code 10) when a list that names the image disagrees with
// it or cannot be used.
Result<std::string> checkImage(const Image& image);

inline constexpr const char* noListNamesImage = "no checksum list names this image";

}  // namespace rawrite
