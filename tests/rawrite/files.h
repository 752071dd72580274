#pragma once
// Small file helpers for the writer's tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixture/same_bytes.h"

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

using testfixture::sameBytes;

}  // namespace rawrite_test
