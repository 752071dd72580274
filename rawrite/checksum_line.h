#pragma once
// One line of a checksum list cut into its fields, not yet judged: the
// digest may be anything, the caller decides whether the line matters. The
// forms the sum tools write:
//   <digest>  <path>            text mode ("*" in place of the second blank:
//                                binary mode; a tab or one blank are read too)
//   <TAG> (<path>) = <digest>   tagged, the kind named ("SHA256", "MD5")
// A backslash before either form says the path's backslashes and line feeds
// are escaped ("\\", "\n"). Blank lines and lines starting with "#" hold no
// file.
#include <optional>
#include <string>
#include <string_view>

#include "rawrite/checksum_hash.h"

namespace rawrite {

struct ListedFile {
    std::string path;          // unescaped, without the mode marker
    std::string_view digest;   // as written, into the line
    std::optional<std::string_view> tag;  // the tagged form's kind name
};

// The line without its line end, byte-order mark and trailing blanks.
std::optional<ListedFile> splitChecksumLine(std::string_view line);

// Why the digest cannot be one of this kind (its length, a character that
// is no hex digit); empty when it can.
std::string digestProblem(std::string_view digest, HashKind kind);

// Equal digests, the case of the hex digits aside.
bool sameDigest(std::string_view listed, std::string_view taken);

}  // namespace rawrite
