// The platform's program runs, with the kit as the terminal's holder.
#include "kit/kit.h"
#include "kit/loop/start.h"

// Passes the kit's child-run host last, and the platform's int comes back unchanged.
int RunProgram(std::string_view dosProgram, std::span<const std::string_view> args) {
    return platform::runProgram(dosProgram, args, kit::childRunHost());
}

platform::ProgramEnd RunProgramTold(std::string_view dosProgram, std::span<const std::string_view> args) {
    return platform::runProgramTold(dosProgram, args, kit::childRunHost());
}

// An empty choice goes through as it is, so the platform decides what it means. onReport is only
// handed on by reference; nothing here keeps it after the call.
platform::ProgramEnd RunReportingProgram(const std::optional<platform::ProgramChoice>& choice,
                                         std::span<const std::string_view> args,
                                         const std::function<void(std::string_view)>& onReport) {
    return platform::runReportingProgram(choice, args, onReport, kit::childRunHost());
}
