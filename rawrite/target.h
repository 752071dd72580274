#pragma once
// The drive to write: a block device (a floppy drive) or an image file
// standing in for one. Every check that can refuse the target runs before
// the first byte is written.
#include <string>

#include "fd.h"
#include "failure.h"
#include "image.h"

namespace rawrite {

enum class TargetKind { blockDevice, regularFile };

struct Target {
    Fd fd;  // open for reading and writing
    TargetKind kind = TargetKind::regularFile;
    std::string label;  // "A: (/dev/fd0)"
};

// The host path the drive letter stands for.
Result<std::string> resolveDrive(char letter);

// Opens the target for the image: refuses a directory, anything that is
// neither a block device nor a regular file, a mounted target, the image
// itself, and a target too small for the image.
Result<Target> openTarget(char letter, const std::string& hostPath, const Image& image);

}  // namespace rawrite
