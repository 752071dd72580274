#pragma once
// A folder as the floppy drive, for emulators and virtual machines that
// want the images side by side: each image becomes a file of its own name
// in lower case. The file is written and verified under a temporary name in
// the same folder and then renamed over the old one, so a failed write
// leaves the old file as it was and no partial file behind.
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"
#include "image.h"
#include "target.h"

namespace rawrite {

// "boot0003.img" for "D:\images\1.00\BOOT0003.IMG": the last component in
// lower case. Empty when the name ends in a separator.
std::string folderFileName(std::string_view imageName);

// Makes the temporary file in folder for the image; refuses a name there
// that is a symbolic link, a directory or anything but a regular file, and
// the image itself.
// drive is the letter as messages name it ("A:").
Result<Target> openFolderTarget(std::string_view drive, const std::string& folder, std::string_view imageName,
                                const Image& image);

// Renames the finished temporary file over the old one and makes the
// rename last. On failure the temporary file stays for undoFailedWrite.
std::optional<Failure> completeFolderTarget(Target& target);

}  // namespace rawrite
