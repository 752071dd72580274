/*
 * Computes digests as lower-case hex through Nettle, with one table that ties each HashKind to its
 * tag and its hash functions. Lookups by kind index that table directly, so its order must follow
 * the enum. ImageDigests sits on top and keeps each digest it has taken, so an image is hashed at
 * most once per kind.
 */
#include "rawrite/checksum_hash.h"

#include <nettle/nettle-meta.h>

#include <algorithm>
#include <vector>

namespace rawrite {
namespace {

struct HashEntry {
    HashKind kind;
    std::string_view tag;
    const nettle_hash* hash;
};

constexpr std::array<HashEntry, hashKindCount> hashEntries{{
    {HashKind::md5, "MD5", &nettle_md5},
    {HashKind::sha1, "SHA1", &nettle_sha1},
    {HashKind::sha224, "SHA224", &nettle_sha224},
    {HashKind::sha256, "SHA256", &nettle_sha256},
    {HashKind::sha384, "SHA384", &nettle_sha384},
    {HashKind::sha512, "SHA512", &nettle_sha512},
}};

const HashEntry& entryOf(HashKind kind) { return hashEntries[static_cast<std::size_t>(kind)]; }

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Pieces small enough that the percentage moves on a slow machine, large
// enough that the calls cost nothing.
constexpr std::size_t hashPiece = 64 * 1024;

// The digest of bytes, hashed piece by piece; after each piece, piece(done).
std::string digestHex(std::span<const unsigned char> bytes, HashKind kind,
                      const std::function<void(std::uint64_t)>& piece) {
    // The size is rounded up to whole elements: a context of 100 bytes with elements of 32 takes
    // (100 + 31) / 32 = 4 of them.
    const nettle_hash& hash = *entryOf(kind).hash;
    // The context as Nettle sizes it, aligned for any of its members.
    std::vector<std::max_align_t> context((hash.context_size + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
    hash.init(context.data());
    std::size_t done = 0;
    // 100,000 bytes go in as 65,536 and 34,464. Empty input skips the loop, so piece is never
    // called, yet the digest is still valid.
    while (done < bytes.size()) {
        const std::size_t now = std::min(hashPiece, bytes.size() - done);
        hash.update(context.data(), now, bytes.data() + done);
        done += now;
        if (piece) piece(done);
    }
    std::vector<unsigned char> digest(hash.digest_size);
    hash.digest(context.data(), digest.size(), digest.data());
    constexpr std::string_view digitsOf = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const unsigned char byte : digest) {
        // The high half comes first: 0xA7 becomes "a7".
        hex += digitsOf[byte >> 4];
        hex += digitsOf[byte & 0x0F];
    }
    return hex;
}

}  // namespace

// Stops the build when a row is out of place. A row left out at the end is caught too, as it would
// be zeroed and its kind would not equal its index.
static_assert([] {
    for (std::size_t i = 0; i < hashEntries.size(); ++i)
        if (static_cast<std::size_t>(hashEntries[i].kind) != i) return false;
    return true;
}());

std::string_view tagOf(HashKind kind) { return entryOf(kind).tag; }

std::optional<HashKind> kindOfTag(std::string_view tag) {
    for (const HashEntry& entry : hashEntries) {
        if (entry.tag.size() != tag.size()) continue;
        // Only the given tag is raised to upper case, so the table's tags must be upper case.
        // "sha256" matches, while "SHA-256" fails on its length.
        if (std::equal(tag.begin(), tag.end(), entry.tag.begin(), [](char a, char b) { return asciiUpper(a) == b; }))
            return entry.kind;
    }
    return std::nullopt;
}

std::size_t hexDigits(HashKind kind) { return entryOf(kind).hash->digest_size * 2; }

std::string hashHex(std::span<const unsigned char> bytes, HashKind kind) { return digestHex(bytes, kind, {}); }

// Keeps a view, not a copy: the bytes must outlive this object.
ImageDigests::ImageDigests(std::span<const unsigned char> bytes, Progress onProgress)
    : bytes_(bytes), onProgress_(std::move(onProgress)) {}

// The reference stays good as long as this object does, since a digest once taken is not replaced.
const std::string& ImageDigests::of(HashKind kind) {
    auto& taken = taken_[static_cast<std::size_t>(kind)];
    if (!taken) {
        const bool tell = !told_ && onProgress_;
        told_ = true;
        taken = digestHex(bytes_, kind, tell ? onProgress_ : std::function<void(std::uint64_t)>{});
    }
    return *taken;
}

}  // namespace rawrite
