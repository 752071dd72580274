/*
 * Cuts one line of a checksum list into path, digest and tag, and separately judges and compares
 * digests. The tagged form is tried first, and the plain one only when that fails. Nothing here
 * checks the digest while splitting, so a caller runs digestProblem on it. The path is a copy, but
 * digest and tag are views into the caller's line, whose text must outlive them.
 */
#include "rawrite/checksum_line.h"

#include <algorithm>
#include <cstdio>

namespace rawrite {
namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isTagChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
constexpr char lowerHex(char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view withoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The escapes the sum tools write for a name with a backslash or a line
// feed in it; any other backslash stays as it is.
std::string unescaped(std::string_view path) {
    std::string plain;
    plain.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A backslash that ends the path has no partner and is kept.
        if (path[i] == '\\' && i + 1 < path.size()) {
            const char next = path[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                plain += next == '\\' ? '\\' : next == 'n' ? '\n' : '\r';
                // Both characters are used up, so in a\\nb the second backslash cannot start an
                // escape of its own: the result is a\nb with a real backslash, not a line feed.
                ++i;
                continue;
            }
        }
        plain += path[i];
    }
    return plain;
}

// "TAG (path) = digest", also without the blanks ("TAG(path)= digest").
// The last ")" closes the path: digests hold none.
std::optional<ListedFile> splitTagged(std::string_view line) {
    const auto open = line.find('(');
    if (open == std::string_view::npos || open == 0) return std::nullopt;
    std::string_view tag = line.substr(0, open);
    if (tag.back() == ' ') tag.remove_suffix(1);
    // Turns away a plain line whose file name has parentheses: in "<digest>  disk (1).img" the
    // text before "(" still holds a blank, which no tag may.
    if (tag.empty() || !std::all_of(tag.begin(), tag.end(), isTagChar)) return std::nullopt;
    // "MD5 (disk (1).img) = <digest>" gives the path "disk (1).img"; the first ")" would cut it
    // short.
    const auto close = line.rfind(')');
    if (close == std::string_view::npos || close < open) return std::nullopt;
    std::string_view after = line.substr(close + 1);
    if (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    if (after.empty() || after.front() != '=') return std::nullopt;
    after.remove_prefix(1);
    if (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    return ListedFile{std::string(line.substr(open + 1, close - open - 1)), after, tag};
}

std::optional<ListedFile> splitPlain(std::string_view line) {
    const auto blank = std::find_if(line.begin(), line.end(), isBlank);
    if (blank == line.end()) return std::nullopt;  // a digest alone names no file
    const auto digestEnd = static_cast<std::size_t>(blank - line.begin());
    std::string_view path = withoutLeadingBlanks(line.substr(digestEnd));
    if (!path.empty() && path.front() == '*') path.remove_prefix(1);
    if (path.empty()) return std::nullopt;
    return ListedFile{std::string(path), line.substr(0, digestEnd), std::nullopt};
}

}  // namespace

std::optional<ListedFile> splitChecksumLine(std::string_view line) {
    line = withoutLeadingBlanks(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    const bool escaped = line.front() == '\\';
    // Taken off before splitting, or it would fail the tag check and count as part of a plain
    // line's digest.
    if (escaped) line.remove_prefix(1);
    auto listed = splitTagged(line);
    if (!listed) listed = splitPlain(line);
    if (listed && escaped) listed->path = unescaped(listed->path);
    return listed;
}

std::string digestProblem(std::string_view digest, HashKind kind) {
    const std::size_t wanted = hexDigits(kind);
    const std::string kindName{tagOf(kind)};
    if (digest.size() != wanted)
        return "a checksum of " + std::to_string(digest.size()) + " characters where " + kindName + " has " +
               std::to_string(wanted) + " hex digits";
    const auto bad = std::find_if_not(digest.begin(), digest.end(), isHex);
    if (bad == digest.end()) return {};
    // Unsigned, since a negative char would widen to int and print 0xC3 as 0xFFFFFFC3.
    const auto byte = static_cast<unsigned char>(*bad);
    std::string shown;
    if (byte > 0x20 && byte < 0x7F) {
        shown = std::string("\"") + *bad + "\"";
    } else {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", byte);
        shown = std::string("the byte ") + code;
    }
    return "a " + kindName + " checksum with " + shown + " in it, which is no hex digit";
}

bool sameDigest(std::string_view listed, std::string_view taken) {
    // The sizes are compared first because std::equal reads as many characters of taken as listed
    // has. Only listed is lowered, so taken must come in lower case.
    return listed.size() == taken.size() &&
           std::equal(listed.begin(), listed.end(), taken.begin(), [](char a, char b) { return lowerHex(a) == b; });
}

}  // namespace rawrite
