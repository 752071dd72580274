#pragma once
// Small file helpers for the writer's tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <string>

namespace rawrite_test {

inline constexpr std::size_t floppyBytes = 1'474'560;

// Deterministic bytes that differ from position to position, so a shifted
// or repeated block cannot pass for the image.
inline std::string patternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1u;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// At most limit bytes from the start of a file (or a block device).
inline std::string readFile(const std::filesystem::path& path, std::size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[65536];
    while (bytes.size() < limit && in) {
        in.read(block, static_cast<std::streamsize>(std::min(sizeof block, limit - bytes.size())));
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

// Equal bytes, or the sizes and the first offset where they differ: a
// failure names where two images part instead of dumping them whole.
inline ::testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    const auto parted = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    const auto at = static_cast<std::size_t>(parted.first - got.begin());
    std::ostringstream text;
    text << got.size() << " bytes where " << want.size() << " were expected; first difference at byte " << at;
    if (at < got.size() && at < want.size()) {
        text << std::hex << " (0x" << (static_cast<unsigned>(got[at]) & 0xFFu) << " where 0x"
             << (static_cast<unsigned>(want[at]) & 0xFFu) << ")";
    }
    return ::testing::AssertionFailure() << text.str();
}

}  // namespace rawrite_test
