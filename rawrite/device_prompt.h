#pragma once
#include <optional>
#include <string_view>

namespace rawrite {

// Asks whether to write a target that may hold data of its own, naming it in
// label ("A: (/dev/sdb, 16 GB, Cruzer Blade)") and why in reason ("it is
// removable media larger than a floppy"). True for "y" or "yes", false for
// any other answer, no value when the input ends first.
std::optional<bool> confirmOverwrite(std::string_view label, std::string_view reason);

}  // namespace rawrite
