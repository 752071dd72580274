#pragma once
// The kinds of checksum a list may give, each one of Nettle's hashes, and
// the image's digest in each kind, taken only when a list asks for it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rawrite {

enum class HashKind { md5, sha1, sha224, sha256, sha384, sha512 };
inline constexpr std::size_t hashKindCount = 6;

// The name a tagged line gives the kind ("SHA256 (path) = hex"), in the
// upper case the tools write.
std::string_view tagOf(HashKind kind);
// The kind a tag names, in any case; none for a hash we do not know.
std::optional<HashKind> kindOfTag(std::string_view tag);
// How many hex digits a digest of the kind has.
std::size_t hexDigits(HashKind kind);

// The bytes' digest in lower-case hex.
std::string hashHex(std::span<const unsigned char> bytes, HashKind kind);

// The image's digests, each taken at its first use. The first digest taken
// tells how far it is (bytes hashed so far) to onProgress; the later ones
// cost the same again but add nothing to a percentage that already passed.
class ImageDigests {
public:
    using Progress = std::function<void(std::uint64_t hashed)>;
    ImageDigests(std::span<const unsigned char> bytes, Progress onProgress);
    const std::string& of(HashKind kind);

private:
    std::span<const unsigned char> bytes_;
    Progress onProgress_;
    bool told_ = false;
    std::array<std::optional<std::string>, hashKindCount> taken_;
};

}  // namespace rawrite
