#pragma once
// The drive to write: a block device (a floppy drive) or an image file
// standing in for one. Every check that can refuse the target runs before
// the first byte is written.
#include <cstdint>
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
    std::string hostPath;
    bool created = false;  // this run made the file: a failed write removes it
};

// The host path the drive letter stands for.
Result<std::string> resolveDrive(char letter);

// Opens the target for the image: refuses a directory, anything that is
// neither a block device nor a regular file, a mounted target, the image
// itself, and a target too small for the image.
Result<Target> openTarget(char letter, const std::string& hostPath, const Image& image);

// After a failed write or verification: removes a file that this run made,
// or tells that what was there before is damaged and how far the write got.
// The text is added to the failure's line.
std::string undoFailedWrite(Target& target, std::uint64_t bytesWritten, std::uint64_t imageBytes);

}  // namespace rawrite
