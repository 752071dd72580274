/*
 * Reads a host file in three layers: whole contents, first line, then the number at its start. A
 * failure in one layer passes up as no value.
 */
#include "platform/host_files.h"

#include <array>
#include <algorithm>
#include <charconv>

#include "platform/textfile.h"

namespace platform {

std::optional<std::string> readHostFile(const std::string& hostPath) {
    DosFile in;
    if (!in.openHost(hostPath.c_str(), DosFile::Mode::Binary)) return std::nullopt;
    std::string contents;
    std::array<char, 4096> chunk{};
    while (const std::size_t got = in.read(chunk.data(), chunk.size())) contents.append(chunk.data(), got);
    return contents;
}

std::optional<std::string> firstLineOfHostFile(const std::string& hostPath) {
    auto contents = readHostFile(hostPath);
    if (!contents || contents->empty()) return std::nullopt;
    // Without a line feed find gives npos, where erase would throw; the size as upper limit makes
    // it erase nothing.
    contents->erase(std::min(contents->find('\n'), contents->size()));
    return contents;
}

std::optional<std::uint64_t> numberInHostFile(const std::string& hostPath) {
    const auto line = firstLineOfHostFile(hostPath);
    if (!line) return std::nullopt;
    std::uint64_t value = 0;
    // Parsing stops at the first non-digit, so "12 x" gives 12; a leading blank or an overflow
    // gives no value.
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

}  // namespace platform
