#pragma once
// The plain-text help source, checked and made into the text the compressed
// form codes: comment lines and carriage returns out, every line ended.
#include <optional>
#include <string>
#include <string_view>

namespace helpc {

inline constexpr std::size_t lineLimit = 159;    // characters, newline included
inline constexpr std::size_t targetLimit = 49;   // characters of a link's target

struct SourceError {
    int line = 0;  // from 1, counted over the whole file
    std::string message;
};

struct HelpText {
    std::string text;
    std::optional<SourceError> error;  // set: no text
};

// fileBytes as read from the file in binary; read as DOS text (CR LF is a
// line end, Ctrl-Z ends the file).
HelpText prepareHelpSource(std::string_view fileBytes);

}  // namespace helpc
