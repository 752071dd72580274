#pragma once
// The check of an image against the CD's checksum lists before anything is
// written: SHA256SUMS, MD5SUMS, md5sum.txt or CHECKSUM.MD5 in the CD's root
// or in the image's own folder, lines "<hex>  <path>" ("*" and "./" before
// the path allowed), paths matched as DOS names. The hash is taken of the
// image's bytes in memory, the same bytes that are then written.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "image.h"

namespace rawrite {

// A list larger than this is not read: no CD carries one so big.
inline constexpr std::size_t largestChecksumList = 1024 * 1024;

enum class HashKind { sha256, md5 };

struct ChecksumLine {
    std::string hex;   // lower case
    std::string path;  // as written, without "*" or "./"
};

// The well-formed lines of a list's text; a malformed line is skipped.
std::vector<ChecksumLine> parseChecksumList(std::string_view text, HashKind kind);

// The image's hash in lower-case hex.
std::string hashHex(std::span<const unsigned char> bytes, HashKind kind);

// The list that vouched for the image; empty when no list names it (no check
// was possible). A failure (exit code 10) when a list that names the image
// disagrees with it or cannot be used.
Result<std::string> checkImage(const Image& image);

}  // namespace rawrite
