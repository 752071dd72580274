#pragma once
#include <optional>
#include <string_view>

namespace rawrite {

// Asks whether to write removable media larger than a floppy, naming its
// size and model in label. True for "y" or "yes", false for any other
// answer, no value when the input ends first.
std::optional<bool> confirmLargeMedia(std::string_view label);

}  // namespace rawrite
