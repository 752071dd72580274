#pragma once
// The command processor that the DOS shell runs, as DOS names it: COMSPEC.
#include <optional>
#include <string>

namespace platform {

// COMSPEC as the environment has it. Linux sets no COMSPEC: there it is the
// user's own shell (SHELL), else /bin/sh, as a letter without a variable
// stands for its default drive. A COMSPEC set empty names no command
// processor: nothing is started.
std::optional<std::string> commandProcessor();

}  // namespace platform
