#include "platform/dos_names.h"

namespace platform {

namespace {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "NAME.EXT;1" -> "NAME.EXT", "README.;1" -> "README". Taken off until
// nothing more comes off: a dot taken off may bare a version ("VERS;." ->
// "VERS;" -> "VERS"), and a key must be its own key, or the name it was
// made from could not be found by it.
std::string_view withoutVersion(std::string_view name) {
    for (std::size_t before = std::string_view::npos; name.size() != before;) {
        before = name.size();
        if (const auto semicolon = name.rfind(';'); semicolon != std::string_view::npos) {
            const auto digits = name.substr(semicolon + 1);
            if (digits.find_first_not_of("0123456789") == std::string_view::npos) name = name.substr(0, semicolon);
        }
        while (!name.empty() && name.back() == '.' && name != "..") name.remove_suffix(1);
    }
    return name;
}

}  // namespace

std::string cdNameKey(std::string_view path) {
    // Built in place: asked for every name of an index and every line of a
    // checksum list.
    std::string key;
    key.reserve(path.size());
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find_first_of("\\/", start);
        const auto stop = end == std::string_view::npos ? path.size() : end;
        const auto part = withoutVersion(path.substr(start, stop - start));
        if (part == "..") {
            const auto slash = key.rfind('/');
            key.resize(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            if (!key.empty()) key += '/';
            for (const char c : part) key += asciiUpper(c);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return key;
}

}  // namespace platform
