// A topic's text line as the help window shows it: link markup taken out,
// link texts between the colour-change codes, and where each link lies.
#include "kitfiles/help_index.h"

#include <algorithm>

namespace kitfiles {

namespace {

constexpr char highlightOn = '\xAE';   // 174
constexpr char highlightOff = '\xAF';  // 175

bool isLinkKind(char c) { return c == '.' || c == '*'; }

// The text never carries the colour codes as characters: shown as the
// angle quotes they stand for in the code page.
char shownChar(char c) {
    if (c == highlightOn) return '<';
    if (c == highlightOff) return '>';
    return c;
}

}  // namespace

HelpLine parseHelpLine(std::string_view line, int lineNumber) {
    HelpLine out;
    out.shown.reserve(line.size());
    int column = 0;
    // The target part of the link before, removed when the text reaches it.
    std::size_t hiddenFrom = std::string_view::npos, hiddenTo = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (i == hiddenFrom) {
            i = hiddenTo + 1;
            hiddenFrom = std::string_view::npos;
            continue;
        }
        const std::size_t textStart = i + 3;
        const std::size_t textEnd = line[i] == '[' && i + 1 < line.size() && isLinkKind(line[i + 1]) &&
                                            textStart <= line.size()
                                        ? line.find(']', textStart)
                                        : std::string_view::npos;
        if (textEnd == std::string_view::npos) {
            // Ordinary text, also a '[' of a link never closed.
            out.shown += shownChar(line[i++]);
            ++column;
            continue;
        }
        const std::size_t targetOpen = line.find('<', textEnd + 1);
        const std::size_t targetClose =
            targetOpen == std::string_view::npos ? targetOpen : line.find('>', targetOpen + 1);
        const bool hasTarget = targetClose != std::string_view::npos;
        // A link without a target leads nowhere: its text is shown plain.
        if (hasTarget) out.shown += highlightOn;
        const int firstColumn = column;
        std::size_t resume = textEnd + 1;
        for (std::size_t t = textStart; t < textEnd; ++t) {
            if (t == hiddenFrom) {
                // The link before took its target from inside this text.
                t = hiddenTo;
                resume = std::max(resume, hiddenTo + 1);
                hiddenFrom = std::string_view::npos;
                continue;
            }
            out.shown += shownChar(line[t]);
            ++column;
        }
        if (hasTarget) {
            out.shown += highlightOff;
            HelpLink link;
            link.line = lineNumber;
            link.firstColumn = firstColumn;
            link.lastColumn = column - 1;
            link.kind = line[i + 1];
            link.target = std::string(line.substr(targetOpen + 1, targetClose - targetOpen - 1).substr(0, helpTargetLimit));
            out.links.push_back(std::move(link));
            hiddenFrom = targetOpen;
            hiddenTo = targetClose;
        }
        i = resume;
    }
    return out;
}

}  // namespace kitfiles
