#pragma once
// The drive to write: a block device (a floppy drive), an image file
// standing in for one, or a folder that gets each image as a file of its
// own name. Every check that can refuse the target runs before the first
// byte is written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rawrite/fd.h"
#include "rawrite/failure.h"
#include "rawrite/image.h"

namespace rawrite {

enum class TargetKind { blockDevice, regularFile };

struct Target {
    Fd fd;  // open for reading and writing
    TargetKind kind = TargetKind::regularFile;
    std::string label;  // "A: (/dev/fd0)"
    std::string hostPath;
    bool created = false;  // this run made the file: a failed write removes it
    // A file target: the file that the written and verified one, at
    // hostPath, replaces once it is complete.
    std::string finalPath;
    bool replacing = false;  // an old file is at finalPath
};

struct TargetRequest {
    char letter = 0;
    std::string_view imageName;  // as given; a folder names its file after it
    bool noPrompt = false;       // -n: what would be asked is refused
};

// The host path the drive letter stands for; refuses any drive but the
// floppy drives A: and B:.
Result<std::string> resolveDrive(char letter);

// Opens the target for the image: refuses any part of the CD the image is
// read from, a device that is no floppy (a fixed disk, a partition; large or
// disk-like targets unless the user agrees, device_decision.h), anything
// that is neither a block device, a regular file nor a folder, a mounted
// target, the image itself, and a target too small for the image. A file is
// replaced whole through a temporary file (folder_target.h).
Result<Target> openTarget(const TargetRequest& request, const std::string& hostPath, const Image& image);

// After the write and the verification: puts a folder's new file in place
// of the old one. Nothing to do for the other targets.
std::optional<Failure> completeTarget(Target& target);

// After a failed write or verification: removes a file that this run made,
// or tells that what was there before is damaged and how far the write got.
// The text is added to the failure's line.
std::string undoFailedWrite(Target& target, std::uint64_t bytesWritten, std::uint64_t imageBytes);

}  // namespace rawrite
