/*
 * Reduces three locale settings to one yes or no: the first non-empty name decides alone, so
 * LC_ALL=C answers no even when LANG names UTF-8.
 */
#include "kit/terminal/terminal_charset.h"

#include <cstdlib>
#include <string>

namespace kit {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view variable(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string_view(v) : std::string_view{};
}

}  // namespace

bool localeNamesUtf8(std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view codeset = name.substr(dot + 1);
    // Without an '@', find gives npos and substr keeps the whole codeset.
    codeset = codeset.substr(0, codeset.find('@'));  // a modifier follows the codeset
    std::string folded;
    // "UTF-8" and "utf8" both fold to "utf8", while "ISO-8859-1" becomes "iso88591" and does not
    // match.
    for (const char c : codeset)
        if (c != '-' && c != '_') folded += lower(c);
    return folded == "utf8";
}

bool charsetIsUtf8(std::string_view lcAll, std::string_view lcCtype, std::string_view lang) {
    for (const std::string_view name : {lcAll, lcCtype, lang})
        if (!name.empty()) return localeNamesUtf8(name);
    return false;
}

bool environmentIsUtf8() { return charsetIsUtf8(variable("LC_ALL"), variable("LC_CTYPE"), variable("LANG")); }

}  // namespace kit
