#include "disks/writer_report.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace disks {

namespace {

constexpr char fullCell = '\xDB';   // the full block
constexpr char emptyCell = '\xB0';  // the light shade

using platform::report::Phase;

// The phases the notice shows; the floppy check is none of ours.
struct PhaseText {
    Phase phase;
    std::string_view shown;
};
constexpr std::array phaseTexts{
    PhaseText{Phase::check, "Checking"},
    PhaseText{Phase::write, "Writing"},
    PhaseText{Phase::verify, "Verifying"},
};
// "Verifying 100%" is the longest label.
constexpr int labelWidth = 14;

std::string_view shownName(Phase phase) {
    for (const auto& p : phaseTexts)
        if (p.phase == phase) return p.shown;
    return {};
}

// The text in exactly width characters: padded with blanks, or, when it is
// wider, its last word (a list's path) cut in the middle, so that both the
// words before it and the list's own name stay readable.
std::string fittedText(std::string_view text, int width) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() <= w) {
        std::string line{text};
        line.resize(w, ' ');
        return line;
    }
    constexpr std::string_view cut = "...";
    const auto lastBlank = text.rfind(' ');
    const std::size_t head = lastBlank == std::string_view::npos ? 0 : lastBlank + 1;
    // At least a few characters of the last word on each side of the cut.
    if (head + cut.size() + 8 > w) return std::string{text.substr(0, w - cut.size())} + std::string{cut};
    const std::size_t tail = w - head - cut.size();
    return std::string{text.substr(0, head)} + std::string{cut} + std::string{text.substr(text.size() - tail)};
}

}  // namespace

bool WriterReport::take(std::string_view text) {
    const auto line = platform::report::parse(text);
    if (!line) return false;
    using platform::report::Kind;
    switch (line->kind) {
    case Kind::phase:
        if (shownName(line->phase).empty()) return false;
        phase = line->phase;
        percent = 0;
        return true;
    case Kind::percent:
        percent = line->percent;
        return true;
    case Kind::vouch:
        vouch = std::string{line->text};
        return true;
    case Kind::end:
        ended = true;
        verified = platform::report::saysWrittenAndVerified(*line);
        reason = std::string{line->text};
        return true;
    }
    return false;
}

int progressLineWidth() { return progressBarCells + 2 + labelWidth; }

std::string progressLine(const WriterReport& report) {
    if (report.phase == Phase::check && !report.vouch.empty()) return fittedText(report.vouch, progressLineWidth());
    const int filled = report.percent * progressBarCells / 100;
    std::string line(static_cast<std::size_t>(filled), fullCell);
    line.append(static_cast<std::size_t>(progressBarCells - filled), emptyCell);
    line += "  ";
    std::string label{shownName(report.phase)};
    std::array<char, 8> number{};
    std::snprintf(number.data(), number.size(), "%4d%%", report.percent);
    label += number.data();
    label.resize(labelWidth, ' ');
    return line + label;
}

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
