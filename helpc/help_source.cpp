/*
 * Turns the bytes of a help source into plain text with uniform line ends, or into one error with
 * a line number. The bytes are cut into numbered lines; those starting with ';' are left out, and
 * the rest are checked in order and copied. What a line may hold depends on where it stands, so a
 * place is carried from line to line: a topic name opens a header, the header must lead to a
 * title, and links are checked only in the text after it. The first failure ends the run.
 */
#include "helpc/help_source.h"

#include <vector>

namespace helpc {

namespace {

constexpr char ctrlZ = '\x1A';

// The text is a view into the caller's bytes, which must outlive the lines.
struct SourceLine {
    int number;
    std::string_view text;  // without its line end
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A '<', later a '>' after it.
bool hasAngleName(std::string_view line, std::size_t from) {
    const std::size_t open = line.find('<', from);
    return open != std::string_view::npos && line.find('>', open + 1) != std::string_view::npos;
}

// What the readers would not give back as written, or the window could not show.
std::optional<std::string> badCharacters(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == 0) return "a NUL byte";
        if (c == 174 || c == 175) return "byte " + std::to_string(c) + ", a colour-change code";
        if (c == '\r') return "a carriage return that does not end the line";
    }
    // The one added is the '\n' that prepareHelpSource puts back, so lineLimit - 1 characters just
    // fit.
    if (line.size() + 1 > lineLimit)
        return "a line of " + std::to_string(lineLimit) + " characters or more (" + std::to_string(lineLimit - 1) +
               " at most plus the line end)";
    return std::nullopt;
}

// Every link: '[', '.' or '*', one hidden character, the text, ']', then
// '<' target '>' after the ']'.
std::optional<std::string> badLink(std::string_view line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != '[' || (line[i + 1] != '.' && line[i + 1] != '*')) continue;
        // The search starts past the hidden character, so a ']' in that place does not close the
        // link: "[.]Go]" closes at index 5, not 2.
        const std::size_t close = i + 3 <= line.size() ? line.find(']', i + 3) : std::string_view::npos;
        if (close == std::string_view::npos) return "a link without its ']'";
        const std::size_t open = line.find('<', close + 1);
        const std::size_t end = open == std::string_view::npos ? open : line.find('>', open + 1);
        if (end == std::string_view::npos) return "a link without a <target>";
        if (end - open - 1 > targetLimit)
            return "a link target longer than " + std::to_string(targetLimit) + " characters";
        // Going on after the ']' keeps a "[." inside the link's own text from counting as another
        // link.
        i = close;
    }
    return std::nullopt;
}

std::vector<SourceLine> splitLines(std::string_view bytes) {
    if (const std::size_t stop = bytes.find(ctrlZ); stop != std::string_view::npos) bytes = bytes.substr(0, stop);
    std::vector<SourceLine> lines;
    int number = 0;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string_view text = bytes.substr(0, end == std::string_view::npos ? bytes.size() : end);
        // One '\r' right before the '\n' belongs to the line end. Any other stays in the text, as
        // in "a\r\r\n" or a last "a\r" without '\n', and is refused unless the line is a comment.
        if (end != std::string_view::npos && text.ends_with('\r')) text.remove_suffix(1);
        lines.push_back({++number, text});
        bytes.remove_prefix(next);
    }
    return lines;
}

// Where a line stands in the help text.
enum class Place { BeforeTopics, Header, Title, Text, AfterEnd };

}  // namespace

HelpText prepareHelpSource(std::string_view fileBytes) {
    HelpText out;
    auto fail = [&out](int line, std::string message) {
        out.text.clear();
        out.error = SourceError{line, std::move(message)};
        return out;
    };
    Place place = Place::BeforeTopics;
    int nameLine = 0;
    for (const SourceLine& source : splitLines(fileBytes)) {
        const std::string_view line = source.text;
        // Lines were numbered before this, so errors further down still give the line in the
        // source.
        if (line.starts_with(';')) continue;  // a comment, only in this form
        if (auto bad = badCharacters(line)) return fail(source.number, *bad);
        // Past <end>, lines are still checked for bad characters and copied, but the topic rules
        // no longer apply.
        if (place != Place::AfterEnd) {
            if (line.starts_with('<')) {
                if (place == Place::Header || place == Place::Title)
                    return fail(nameLine, "a topic without a title line");
                if (startsWith(line, "<end>")) {
                    place = Place::AfterEnd;
                } else if (!hasAngleName(line, 0)) {
                    return fail(source.number, "a topic name line without '>'");
                } else {
                    place = Place::Header;
                    nameLine = source.number;
                }
            } else if (place == Place::Header && line.starts_with('[')) {
                const bool link = startsWith(line, "[<<]") || startsWith(line, "[>>]");
                // The search starts at 4 because the '<' inside "[<<]" would otherwise pair with a
                // later '>', and "[<<] name>" would pass.
                if (link && !hasAngleName(line, 4)) return fail(source.number, "a [<<] or [>>] line without <name>");
                // The next line is then the title even if it starts with '['.
                if (!link) place = Place::Title;  // this line ends the header and is dropped
            } else if (place == Place::Header || place == Place::Title) {
                place = Place::Text;  // the title: shown as it is
            } else if (place == Place::Text) {
                if (auto bad = badLink(line)) return fail(source.number, *bad);
            }
        }
        out.text += line;
        out.text += '\n';
    }
    // The source may also stop before the title, with no further '<' line to reveal it.
    if (place == Place::Header || place == Place::Title) return fail(nameLine, "a topic without a title line");
    return out;
}

}  // namespace helpc
