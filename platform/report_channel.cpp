/*
 * Builds the channel's lines for the sending side and reads them back for the receiving side, both
 * from the same four leading words and the same table of phase names. The ordinary builders return
 * strings; the signal path fills a buffer that its caller owns. parse splits off the leading word,
 * which decides how the rest is checked, and the Line it returns still points into the text it was
 * given.
 */
#include "platform/report_channel.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstring>

namespace platform::report {

namespace {

constexpr std::string_view phaseWord = "phase";
constexpr std::string_view percentWord = "percent";
constexpr std::string_view vouchWord = "vouch";
constexpr std::string_view endWord = "end";

// Without the cast, bytes from 0x80 up, as in a UTF-8 path, would be negative where char is signed
// and count as control characters.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Only the appended text is cleaned. A line feed left in it would end the line early:
// "bad\nsector" goes out as "bad sector".
std::string withText(std::string line, std::string_view text) {
    const std::size_t start = line.size();
    line += text;
    std::replace_if(line.begin() + static_cast<std::ptrdiff_t>(start), line.end(), isControl, ' ');
    return line;
}

// Splits at the first blank only, so a reason keeps its own blanks. Without a blank the second
// part is empty: parse refuses that for a vouch but takes it for an end.
std::pair<std::string_view, std::string_view> firstWord(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// A whole decimal number and nothing else.
std::optional<int> number(std::string_view text) {
    // from_chars itself accepts a leading minus, so "-1" has to be turned away here.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "7x" stops short of the end and a value too large for int sets error; both are refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A signal's name as signalName gives it: capitals and digits, with
// at most a '+' or '-' before the digits of a real-time signal's.
bool looksLikeSignalName(std::string_view word) {
    if (word.empty() || word.front() < 'A' || word.front() > 'Z') return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-';
    });
}

// Copies into out from at on, as far as it goes; the new end.
std::size_t put(std::span<char> out, std::size_t at, std::string_view text) noexcept {
    // The inner min keeps the unsigned subtraction from wrapping. Starting within out, at + n
    // never passes its end, so calls can be chained and a full buffer simply takes nothing more.
    const std::size_t n = std::min(text.size(), out.size() - std::min(at, out.size()));
    std::memcpy(out.data() + at, text.data(), n);
    return at + n;
}

}  // namespace

std::string_view nameOf(Phase phase) {
    for (const auto& p : phaseNames)
        if (p.phase == phase) return p.name;
    return {};
}

std::string phaseLine(Phase phase) { return std::string{phaseWord} + " " + std::string{nameOf(phase)}; }

std::string percentLine(int percent) { return std::string{percentWord} + " " + std::to_string(percent); }

std::string vouchLine(std::string_view text) { return withText(std::string{vouchWord} + " ", text); }

std::string endLine(int code, std::string_view reason) {
    return withText(std::string{endWord} + " " + std::to_string(code) + " ", reason);
}

// The result points into out and lasts only as long as that buffer.
std::string_view signalName(int sig, std::span<char, 16> out) noexcept {
    std::size_t at = 0;
    if (const char* name = ::sigabbrev_np(sig)) {
        at = put(out, 0, name);
    } else {
        // Never a bare number: that would read as an exit code.
        const bool realTime = sig >= SIGRTMIN && sig <= SIGRTMAX;
        at = put(out, 0, realTime ? "RTMIN+" : "SIG");
        const int n = realTime ? sig - SIGRTMIN : sig;
        // An int takes at most 11 characters with its minus; after "SIG" that makes 14, within the
        // 16 of out.
        std::array<char, 12> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
        at = put(out, at, std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    }
    return {out.data(), at};
}

// With 12 bytes in out, signal TERM and the reason "stopped", body holds 11 and the result is "end
// TERM st" plus the line feed.
std::string_view signalEndLine(int sig, std::string_view reason, std::span<char> out) noexcept {
    if (out.empty()) return {};
    // The line feed always fits: the rest goes before it.
    const std::span<char> body = out.first(out.size() - 1);
    std::array<char, 16> name{};
    std::size_t at = put(body, 0, endWord);
    at = put(body, at, " ");
    at = put(body, at, signalName(sig, name));
    at = put(body, at, " ");
    const std::size_t textStart = at;
    at = put(body, at, reason);
    std::replace_if(body.begin() + static_cast<std::ptrdiff_t>(textStart), body.begin() + static_cast<std::ptrdiff_t>(at),
                    isControl, ' ');
    out[at] = '\n';
    return {out.data(), at + 1};
}

std::optional<Line> parse(std::string_view text) {
    const auto [word, rest] = firstWord(text);
    Line line;
    if (word == phaseWord) {
        line.kind = Kind::phase;
        const std::string_view name = rest;
        const auto known = std::find_if(phaseNames.begin(), phaseNames.end(),
                                        [name](const PhaseName& p) { return p.name == name; });
        if (known == phaseNames.end()) return std::nullopt;
        line.phase = known->phase;
        return line;
    }
    if (word == percentWord) {
        line.kind = Kind::percent;
        const auto value = number(rest);
        if (!value || *value > lastPercent) return std::nullopt;
        line.percent = *value;
        return line;
    }
    if (word == vouchWord) {
        line.kind = Kind::vouch;
        if (rest.empty()) return std::nullopt;
        line.text = rest;
        return line;
    }
    if (word == endWord) {
        line.kind = Kind::end;
        const auto [status, reason] = firstWord(rest);
        // "end 2 disk full" gives code 2 and the text "disk full"; "end TERM stopped" sets signal
        // and leaves code at -1.
        if (const auto code = number(status)) {
            line.code = *code;
        } else if (looksLikeSignalName(status)) {
            line.signal = status;
        } else {
            return std::nullopt;
        }
        line.text = reason;
        return line;
    }
    return std::nullopt;
}

bool saysWrittenAndVerified(const Line& line) {
    // The code test rules out an end by signal, whose code stays -1; the text test rules out an
    // exit code 0 reached without writing.
    return line.kind == Kind::end && line.code == 0 && line.text.starts_with(verifiedWords);
}

}  // namespace platform::report
