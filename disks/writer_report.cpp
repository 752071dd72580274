/*
 * Turns the writer's report lines into a state and that state into screen text. take() changes the
 * report one line at a time and returns true when something was understood, which is the caller's
 * cue to draw progressLine() again. wrapText() stands apart from the report and folds any text,
 * such as a failure reason, to a box.
 */
#include "disks/writer_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace disks {

namespace {

constexpr char fullCell = '\xDB';   // the full block
constexpr char emptyCell = '\xB0';  // the light shade

struct PhaseText {
    std::string_view reported;
    WriterPhase phase;
    std::string_view shown;
};
constexpr std::array phaseTexts{
    PhaseText{"check", WriterPhase::Check, "Checking"},
    PhaseText{"write", WriterPhase::Write, "Writing"},
    PhaseText{"verify", WriterPhase::Verify, "Verifying"},
};
// "Verifying 100%" is the longest label.
constexpr int labelWidth = 14;

std::string_view shownName(WriterPhase phase) {
    for (const auto& p : phaseTexts)
        if (p.phase == phase) return p.shown;
    return {};
}

// Splits at the first blank only, so later blanks stay in the rest; without a blank the rest is
// empty. Both views point into the caller's line.
std::pair<std::string_view, std::string_view> firstWord(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

}  // namespace

bool WriterReport::take(std::string_view line) {
    const auto [word, rest] = firstWord(line);
    if (word == "phase") {
        for (const auto& p : phaseTexts) {
            if (p.reported != rest) continue;
            phase = p.phase;
            // Each phase counts from zero, or the bar would open at the last phase's percentage.
            percent = 0;
            return true;
        }
        return false;
    }
    if (word == "percent") {
        int value = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        // The whole rest must be a number from 0 to 100: "45x", "101" or nothing at all leaves the
        // old percent standing.
        if (error != std::errc{} || end != rest.data() + rest.size() || value < 0 || value > 100) return false;
        percent = value;
        return true;
    }
    if (word == "end") {
        ended = true;
        // The word after "end" is skipped: "end 1 disk full" gives "disk full", and "end 1" gives
        // an empty reason.
        reason = firstWord(rest).second;
        return true;
    }
    return false;
}

std::string progressLine(const WriterReport& report) {
    // Rounds down, so 45 percent fills 9 of 20 cells and the last cell fills only at 100. The
    // check phase keeps an empty bar and shows no number.
    const int filled = report.phase == WriterPhase::Check ? 0 : report.percent * progressBarCells / 100;
    std::string line(static_cast<std::size_t>(filled), fullCell);
    line.append(static_cast<std::size_t>(progressBarCells - filled), emptyCell);
    line += "  ";
    std::string label{shownName(report.phase)};
    if (report.phase != WriterPhase::Check) {
        std::array<char, 8> number{};
        std::snprintf(number.data(), number.size(), "%4d%%", report.percent);
        label += number.data();
    }
    // Padding keeps the width fixed: "Writing  45%" has 12 characters and gets two blanks.
    label.resize(labelWidth, ' ');
    return line + label;
}

int progressLineWidth() { return progressBarCells + 2 + labelWidth; }

std::vector<std::string> wrapText(std::string_view text, int width, int maxLines) {
    std::vector<std::string> lines;
    if (width <= 0 || maxLines <= 0) return lines;
    const auto w = static_cast<std::size_t>(width);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty()) {
        if (static_cast<int>(lines.size()) == maxLines) {
            std::string& last = lines.back();
            // Text is left but no line is, so the last line makes room for the dots: at width 10,
            // a line of 9 is cut to 7.
            if (last.size() + 3 > w) last.resize(w > 3 ? w - 3 : 0);
            last += "...";
            break;
        }
        std::size_t cut = std::min(w, text.size());
        if (cut < text.size()) {
            // Looks one character past the width, so a word that exactly fills the line stays
            // whole: at width 5, "disk1 full" is cut after "disk1".
            const auto blank = text.substr(0, w + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) cut = blank;
        }
        std::string piece{text.substr(0, cut)};
        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
        lines.push_back(std::move(piece));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

}  // namespace disks
