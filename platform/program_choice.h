#pragma once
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
}  // namespace platform
