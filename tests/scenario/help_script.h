#pragma once
// Help files for the scenarios (written beside the program in the plain-text
// form) and what the help window looks like on the scripted terminal.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/draw/canvas.h"
#include "kit/terminal/keys.h"
#include "support/scripted_run.h"
#include "support/scripted_terminal.h"

namespace scenario {

struct HelpTopicText {
    std::string name;
    std::string title;
    std::vector<std::string> text;
    std::string prev, next;
};

inline std::string helpFileText(const std::vector<HelpTopicText>& topics) {
    std::string s = "; written for a test\nLines before the first topic are not read.\n";
    for (const HelpTopicText& t : topics) {
        s += "<" + t.name + ">\n";
        if (!t.prev.empty()) s += "[<<]<" + t.prev + ">\n";
        if (!t.next.empty()) s += "[>>]<" + t.next + ">\n";
        s += t.title + "\n";
        for (const std::string& line : t.text) s += line + "\n";
    }
    return s + "<end>\n";
}

// A topic whose title is "Help on <name>" and whose text is one line.
inline HelpTopicText plainTopic(std::string name) {
    return HelpTopicText{name, "Help on " + name, {"About " + name + "."}, {}, {}};
}

inline void writeHelpFile(const testsupport::ProgramRun& run, const std::vector<HelpTopicText>& topics) {
    run.programDir.write("Tolvane Disk Utility.TXT", helpFileText(topics));
}

// With this help file beside the program: the main screen, then F1 for the
// application window's help.
inline void openAppHelp(testsupport::ProgramRun& run, const std::vector<HelpTopicText>& topics) {
    writeHelpFile(run, topics);
    testsupport::toMainScreen(run.term);
    run.term.key(keys::F1);
}

// The title of a topic of the program's own help source (comments skipped).
inline std::string shippedTopicTitle(const std::string& name) {
    std::ifstream in(std::filesystem::path(TOLVANE_SOURCE_DIR) / "help" / "tolvane.txt");
    bool inTopic = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(';')) continue;
        if (!inTopic) inTopic = line.starts_with("<" + name + ">");
        else if (!line.starts_with('[')) return line;
    }
    return {};
}

// The help window (or pop-up) by the title in its frame: its corners.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

inline std::optional<Box> windowTitled(const kit::ScriptedTerminal& t, std::string_view title) {
    // The title stands in the frame's top line, with frame lines either side.
    int tx = -1, ty = -1;
    const std::string framed = " " + std::string(title) + " ";
    for (int y = 0; y < t.rows() && ty < 0; ++y) {
        const std::string row = t.line(y);
        for (auto at = row.find(framed); at != std::string::npos && ty < 0; at = row.find(framed, at + 1)) {
            const auto end = at + framed.size();
            auto isLine = [](char c) {
                const auto u = static_cast<unsigned char>(c);
                return u == kit::glyph::hline || u == kit::glyph::dhline;
            };
            if (at > 0 && end < row.size() && isLine(row[at - 1]) && isLine(row[end])) {
                tx = static_cast<int>(at);
                ty = y;
            }
        }
    }
    if (tx < 0) return std::nullopt;
    Box b;
    b.top = ty;
    for (int x = tx; x >= 0 && b.left < 0; --x)
        if (t.charAt(x, ty) == kit::glyph::dtl || t.charAt(x, ty) == kit::glyph::tl) b.left = x;
    for (int x = tx; x < t.columns() && b.right < 0; ++x)
        if (t.charAt(x, ty) == kit::glyph::dtr || t.charAt(x, ty) == kit::glyph::tr) b.right = x;
    if (b.left < 0 || b.right < 0) return std::nullopt;
    for (int y = ty + 1; y < t.rows() && b.bottom < 0; ++y)
        if (t.charAt(b.left, y) == kit::glyph::dbl || t.charAt(b.left, y) == kit::glyph::bl) b.bottom = y;
    if (b.bottom < 0) return std::nullopt;
    return b;
}

// Buttons drawn disabled have dark grey letters.
inline bool drawnDisabled(const kit::ScriptedTerminal& t, int x, int y) { return (t.attrAt(x, y) & 0x0F) == 0x08; }

inline std::optional<Box> helpButton(const kit::ScriptedTerminal& t, std::string_view label) {
    const auto [x, y] = t.find(label);
    if (x < 0) return std::nullopt;
    return Box{x, y, x + static_cast<int>(label.size()) - 1, y};
}

// Help window colours of the colour scheme: links, the selected link, text.
inline constexpr std::uint8_t helpText = 0x30, helpLink = 0x3E, helpSelected = 0x1F;

}  // namespace scenario
