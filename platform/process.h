#pragma once
// DOS program execution: a path and an argument list, no shell, no PATH
// search, the caller waiting. The result is the DOS status word.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The longest DOS command line a program can be given.
inline constexpr std::size_t dosCommandLineMax = 125;

// Joins the arguments after argument 0 with single blanks.
std::string joinCommandLine(std::span<const std::string_view> args);
// Splits a DOS command line at blanks (runs of blanks make no empty words).
std::vector<std::string> splitCommandLine(std::string_view line);

// Runs program (a DOS path; args[0] is that path again) and waits for it.
// -1 when it cannot be started (no drive, missing, not a regular executable
// file, command line too long, the run ending); otherwise exit code in the low byte and how it
// ended in the high byte: 0 normally, 1 by SIGINT, 2 by any other signal.
// The child gets argv[0] = its host path and argv[1..] = the command line
// split at blanks, and a copy of the environment.
int runProgram(std::string_view dosProgram, std::span<const std::string_view> args);

// The terminal is handed to a child and taken back around every run; the kit
// installs these so the child sees a normal terminal and the screen is
// repainted afterwards. mayStart says no once the run is ending (after
// "Out of Memory!", say): nothing more is started then.
struct ChildTerminalHooks {
    void (*handOver)() = nullptr;
    void (*takeBack)() = nullptr;
    bool (*mayStart)() = nullptr;
};
void setChildTerminalHooks(ChildTerminalHooks hooks);

}  // namespace platform
