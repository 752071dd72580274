#pragma once
// DOS program execution: a path and an argument list, no shell, no PATH
// search, the caller waiting. The result is the DOS status word.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_choice.h"
#include "platform/report_channel.h"

namespace platform {

// Whoever holds the terminal while a child runs: it hands the terminal to
// the child and takes it back around every run, so the child sees a normal
// terminal and the screen is repainted afterwards. Passed to each run; the
// plain one holds no terminal and lets every run start and go on.
class ChildRunHost {
public:
    virtual ~ChildRunHost() = default;
    virtual void handOver() const {}
    virtual void takeBack() const {}
    // No once the run is ending (after "Out of Memory!", say): nothing more
    // is started then.
    virtual bool mayStart() const { return true; }
    // Readable when a signal came for the caller (-1: none to watch).
    virtual int signalFd() const { return -1; }
    // While a reporting program runs: answers what the signals brought (a
    // resize repaints); false when the run is to end.
    virtual bool answerWhileRunning() const { return true; }
    // While a program with the terminal runs: true once the run is to end.
    virtual bool endRequested() const { return false; }
    // After every run: keys typed meanwhile are dropped.
    virtual void dropTypedAhead() const {}
};
const ChildRunHost& noChildRunHost();

// The longest DOS command line a program can be given.
inline constexpr std::size_t dosCommandLineMax = 125;

// Joins the arguments after argument 0 with single blanks: the DOS command
// line they would make, whose length DOS limits.
std::string joinCommandLine(std::span<const std::string_view> args);

// Runs program (a DOS path; args[0] is that path again) and waits for it.
// -1 when it cannot be started (no drive, missing, not a regular executable
// file, command line too long, the run ending); otherwise exit code in the low byte and how it
// ended in the high byte: 0 normally, 1 by SIGINT, 2 by any other signal.
// The child gets argv[0] = its host path and argv[1..] = the arguments,
// each one whole, never a command line split again at blanks, and a copy of
// the environment.
int runProgram(std::string_view dosProgram, std::span<const std::string_view> args,
               const ChildRunHost& host = noChildRunHost());

// A run and how it ended, in words for the user: empty after a normal end
// with exit code 0; otherwise "it ended with exit code 2", "it was ended by
// signal TERM", "it could not be started: it is not a Linux program" and
// the like.
struct ProgramEnd {
    int status = -1;  // as runProgram gives it
    std::string how;
};
ProgramEnd runProgramTold(std::string_view dosProgram, std::span<const std::string_view> args,
                          const ChildRunHost& host = noChildRunHost());

// Runs a program that speaks the report channel (the project's own writer,
// platform/report_channel.h) while the caller keeps the terminal: its
// standard input, output and error are /dev/null, and it writes its report
// lines to descriptor 3, which the environment variable TOLVANE_REPORT_FD
// names. Each whole line goes to
// onReport, without its line feed, as it arrives. Once the program has ended
// the pipe is read for half a second at most: a process it left behind
// holding the pipe does not hold the caller. Meanwhile the host's
// answerWhileRunning is called whenever a signal came for the caller; when
// it says the run is to end, the program is ended first (see below).
// choice is what chooseProgram gave for args[0].
ProgramEnd runReportingProgram(const std::optional<ProgramChoice>& choice, std::span<const std::string_view> args,
                               const std::function<void(std::string_view)>& onReport,
                               const ChildRunHost& host = noChildRunHost());

// The environment variable that names the report descriptor, and the
// descriptor (the report channel's own).
inline constexpr const char* reportVariable = report::variable;
inline constexpr int reportDescriptor = report::descriptor;

// Ends the child that runs now, if there is one: SIGTERM, then SIGKILL
// when it has not ended within a second, and reaps it. Safe in a signal
// handler: a program ended by a signal ends its child first.
void endRunningChild() noexcept;

}  // namespace platform
