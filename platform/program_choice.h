#pragma once
// Which host file starting a DOS program runs. The CD's floppy writer may be
// a 16-bit DOS program, lie inside a CD image or sit on a CD mounted without
// execute rights: our own writer then runs in its place with the same
// arguments. Any other DOS program is never handed to exec.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What starting a DOS program would run here.
struct ProgramChoice {
    std::string hostPath;    // the file that is executed
    bool ownWriter = false;  // the project's own writer runs (in place of the CD's writer, or the CD's writer is ours): it speaks the report channel
};

// No value when nothing can be started.
std::optional<ProgramChoice> chooseProgram(std::string_view dosProgram);

// The project's writer beside the program's real executable ("tolvane-rawrite", else "rawrite"); empty when there is none.
std::string ownWriterPath();

// chooseProgram with the own writer given (empty: there is none).
std::optional<ProgramChoice> chooseProgramWith(std::string_view dosProgram, const std::string& ownWriter);

// True for the file name the CD gives its floppy writer, in any case.
bool isWriterName(std::string_view dosProgram);

}  // namespace platform
