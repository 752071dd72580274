#pragma once
// The report channel between our own writer and the program that runs it,
// written once for both sides: where it is, what lines it carries, how the
// writer puts each one and how the program reads it back.
//
// A program that runs the writer while it keeps the screen to itself gives
// it a pipe on an inherited descriptor and names that descriptor in the
// environment variable TOLVANE_REPORT_FD. The writer then tells what it does
// in short lines of ASCII, each ending in a line feed:
//
//   phase NAME         a phase begins: check, write, verify, or check-floppy
//                      (a floppy compared with the image, nothing written)
//   percent N          how far the phase under way is, 0 to 100, sent each
//                      time the whole number changes
//   vouch TEXT         in the check phase, before its last percent: what
//                      vouched for the image, "checked against D:\MD5SUMS"
//                      (the lists as the image's path was given), or "no
//                      checksum list names this image"
//   end STATUS REASON  the last line: STATUS is the exit code the writer ends
//                      with, or the signal's name (TERM, INT, RTMIN+2, ...)
//                      when a signal ends it; REASON is one line for the user,
//                      "wrote and verified ..." on success
//
// Texts carry no control characters: each one becomes a blank.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::report {

inline constexpr const char* variable = "TOLVANE_REPORT_FD";
// The descriptor the program gives the writer's pipe.
inline constexpr int descriptor = 3;

enum class Phase { check, write, verify, checkFloppy };
struct PhaseName {
    Phase phase;
    std::string_view name;
};
inline constexpr std::array phaseNames{
    PhaseName{Phase::check, "check"},
    PhaseName{Phase::write, "write"},
    PhaseName{Phase::verify, "verify"},
    PhaseName{Phase::checkFloppy, "check-floppy"},
};
std::string_view nameOf(Phase phase);

inline constexpr int lastPercent = 100;

// How a successful write's reason begins.
inline constexpr std::string_view verifiedWords = "wrote and verified ";

// Each line as the writer sends it, without its line feed.
std::string phaseLine(Phase phase);
std::string percentLine(int percent);
std::string vouchLine(std::string_view text);
std::string endLine(int code, std::string_view reason);

// For a signal handler, which may take no memory: the name a signal goes by
// in an end line ("TERM"; "RTMIN+2" for a real-time signal and "SIG32" for
// another without an abbreviation, so that no number stands where an exit
// code would), and the whole end line with its line feed, cut to fit out.
std::string_view signalName(int sig, std::span<char, 16> out) noexcept;
std::string_view signalEndLine(int sig, std::string_view reason, std::span<char> out) noexcept;

enum class Kind { phase, percent, vouch, end };

// One line read back. The texts point into the line that was parsed.
struct Line {
    Kind kind = Kind::phase;
    Phase phase = Phase::check;  // phase
    int percent = 0;             // percent
    int code = -1;               // end: the exit code; -1 when a signal ended the writer
    std::string_view signal;     // end: that signal's name
    std::string_view text;       // vouch: what vouched; end: the reason

    bool operator==(const Line&) const = default;
};

// The line (without its line feed) as the writer meant it; nothing when it
// is no line of the channel.
std::optional<Line> parse(std::string_view line);

// An end line that says the floppy holds the image.
bool saysWrittenAndVerified(const Line& line);

}  // namespace platform::report
