#pragma once
// The image file to write: resolved through the DOS drives, opened, and
// checked to be a regular, readable, non-empty file before anything is
// written anywhere.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fd.h"
#include "failure.h"

namespace rawrite {

struct Image {
    Fd fd;
    std::string label;  // for messages: the name as given, and its host path
    std::uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

Result<Image> openImage(std::string_view given);

// "given (host)" when the two differ, else just the name.
std::string describe(std::string_view given, std::string_view host);

}  // namespace rawrite
