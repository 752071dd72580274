#pragma once
#include <optional>

namespace app {

// --help and --version, answered on standard output before the screen is
// taken, as GNU programs do: the exit status then. Nothing for every other
// argument vector; no other argument means anything.
std::optional<int> answerInformationOption(int argc, char** argv);

}  // namespace app
