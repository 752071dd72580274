#pragma once
// The index of the help file's topics: names, links to the previous and next
// topic, where each topic starts and how large it is. The text stays in the
// file. Also the rules for matching names and for parsing a text line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kitfiles/help_reader.h"

namespace kitfiles {

struct HelpTopic {
    std::string name, prevName, nextName;  // empty: none
    HelpPosition position;                 // start of the title line
    int lineCount = 0;                     // text lines, title not counted
    int width = 0;                         // largest measured width
    void* window = nullptr;                // help window showing it, or none
};

// Letters A-Z match their lower-case forms; '?' in either name matches any one
// character; lengths must be equal.
bool helpNamesMatch(std::string_view a, std::string_view b);
// Length with newline, less 4 per '[', less every '<'..'>' group.
int measuredWidth(std::string_view lineWithNewline);

class HelpIndex {
public:
    // Builds the index from the file (discarding any earlier one). False and
    // empty when there is no help file.
    bool load(const std::string& basePath);
    const HelpTopic* find(std::string_view name) const;  // first match in file order
    HelpTopic* find(std::string_view name);
    void clear();
    bool empty() const;
    std::size_t size() const;
    const std::vector<HelpTopic>& topics() const { return topics_; }  // file order
    const std::string& basePath() const;

private:
    std::vector<HelpTopic> topics_;
    std::string basePath_;
};

// One text line of a topic, parsed for the help window's text area.
struct HelpLink {
    int line = 0;          // line number in the topic's text, from 0
    int firstColumn = 0;   // shown columns the link text covers, inclusive
    int lastColumn = -1;   // (lastColumn < firstColumn: empty link text)
    char kind = '.';       // '.' cross-reference, '*' definition
    std::string target;    // at most 49 characters
};
inline constexpr std::size_t helpTargetLimit = 49;

struct HelpLine {
    std::string shown;  // text with '\xAE' (174) before and '\xAF' (175)
                        // after each link text, link markup removed
    std::vector<HelpLink> links;
};
// line is without its newline.
HelpLine parseHelpLine(std::string_view line, int lineNumber);

}  // namespace kitfiles
