#pragma once
// The report channel. A program that runs us and keeps the screen to itself
// names an inherited descriptor in the environment variable
// TOLVANE_REPORT_FD; we then tell it what we do in short lines of ASCII on
// that descriptor, each ending in a line feed:
//
//   phase NAME         a phase begins: check, write or verify
//   percent N          how far the phase under way is, 0 to 100, sent each
//                      time the whole number changes
//   vouch TEXT         in the check phase, before its last percent: what
//                      vouched for the image, "checked against D:\MD5SUMS"
//                      (the lists as the image's path was given), or "no
//                      checksum list names this image"
//   end STATUS REASON  the last line: STATUS is the exit code we end with,
//                      or the signal's name (TERM, INT, ...) when a signal
//                      ends us; REASON is one line for the user (no control
//                      characters), "wrote and verified ..." on success
//
// Without the variable, or when it names no open descriptor, there is no
// channel and every call here does nothing.
#include <string_view>

namespace rawrite::report {

inline constexpr const char* variable = "TOLVANE_REPORT_FD";

// Takes the channel named in the environment; true when there is one.
bool open();
bool active();
// The descriptor, or -1: for the signal handler, which writes its own end.
int descriptor();

void phase(std::string_view name);
void percent(int value);
void vouch(std::string_view text);
void end(int code, std::string_view reason);

}  // namespace rawrite::report
