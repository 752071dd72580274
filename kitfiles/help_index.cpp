#include "kitfiles/help_index.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kitfiles {

namespace {

char foldLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The text between the first '<' at or after from and the next '>'; none
// when either is missing.
std::optional<std::string_view> angleName(std::string_view line, std::size_t from) {
    const std::size_t open = line.find('<', from);
    if (open == std::string_view::npos) return std::nullopt;
    const std::size_t close = line.find('>', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(open + 1, close - open - 1);
}

// Reads the file's lines one by one and keeps the current one, measured
// once as it is read.
struct LineSource {
    HelpReader& reader;
    char buffer[helpLineSize]{};
    bool have = false;
    std::string_view current = "<end>";

    bool next() {
        have = reader.nextLine(buffer);
        current = have ? std::string_view(buffer) : std::string_view("<end>");
        return have;
    }
    std::string_view line() const { return current; }
    bool startsTopic() const { return current.starts_with('<'); }
};

constexpr std::string_view endLine = "<end>";
constexpr std::string_view prevHeader = "[<<]";
constexpr std::string_view nextHeader = "[>>]";

}  // namespace

bool helpNamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == '?' || b[i] == '?') continue;
        if (foldLetter(a[i]) != foldLetter(b[i])) return false;
    }
    return true;
}

int measuredWidth(std::string_view line) {
    auto width = static_cast<long>(line.size());
    width -= 4 * static_cast<long>(std::count(line.begin(), line.end(), '['));
    for (std::size_t open = line.find('<'); open != std::string_view::npos;) {
        const std::size_t close = line.find('>', open + 1);
        if (close == std::string_view::npos) break;
        width -= static_cast<long>(close - open + 1);
        open = line.find('<', close + 1);
    }
    return static_cast<int>(width);
}

bool HelpIndex::load(const std::string& basePath) {
    clear();
    basePath_ = basePath;
    HelpReader reader;
    if (reader.open(basePath) == HelpForm::None) return false;
    LineSource in{reader};
    while (in.next() && !in.startsTopic()) {
    }
    while (in.startsTopic() && !startsWith(in.line(), endLine)) {
        const auto name = angleName(in.line(), 0);
        if (!name) {
            // A name line without its '>' names nothing: its lines belong to
            // no topic.
            while (in.next() && !in.startsTopic()) {
            }
            continue;
        }
        HelpTopic topic;
        topic.name = *name;
        // The title starts where the header ends: after the name line and
        // after each header line, including one that ends the header.
        topic.position = reader.position();
        in.next();
        while (in.have && in.line().starts_with('[')) {
            const std::string_view line = in.line();
            // A header line without a whole <name> names no topic; it still
            // counts as the later line of its kind.
            const bool linkLine = startsWith(line, prevHeader) || startsWith(line, nextHeader);
            if (startsWith(line, prevHeader))
                topic.prevName = angleName(line, prevHeader.size()).value_or("");
            else if (startsWith(line, nextHeader))
                topic.nextName = angleName(line, nextHeader.size()).value_or("");
            topic.position = reader.position();
            in.next();
            if (!linkLine) break;
        }
        // Without a title line the topic has nothing to show, and the line
        // that begins the next topic must not be taken for its title.
        if (!in.have || in.startsTopic()) continue;
        while (in.next() && !in.startsTopic()) {
            ++topic.lineCount;
            topic.width = std::max(topic.width, measuredWidth(in.line()));
        }
        topics_.push_back(std::move(topic));
    }
    topics_.shrink_to_fit();
    return true;
}

const HelpTopic* HelpIndex::find(std::string_view name) const {
    const auto hit = std::find_if(topics_.begin(), topics_.end(),
                                  [name](const HelpTopic& t) { return helpNamesMatch(t.name, name); });
    return hit == topics_.end() ? nullptr : &*hit;
}

HelpTopic* HelpIndex::find(std::string_view name) {
    return const_cast<HelpTopic*>(std::as_const(*this).find(name));
}

void HelpIndex::clear() {
    topics_.clear();
    topics_.shrink_to_fit();
}

bool HelpIndex::empty() const { return topics_.empty(); }
std::size_t HelpIndex::size() const { return topics_.size(); }
const std::string& HelpIndex::basePath() const { return basePath_; }

}  // namespace kitfiles
