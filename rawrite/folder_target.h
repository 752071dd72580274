#pragma once
// A file target replaced whole: the image is written and verified under a
// temporary name in the file's own folder and then renamed over the old
// file, so a failed write leaves the old file as it was and no partial file
// behind. A folder as the floppy drive, for emulators and virtual machines
// that want the images side by side, gets each image so, as a file of the
// image's own name in lower case.
//
// The temporary file is ".NAME.PID.N.tmp", locked while the writer runs;
// one whose writer no longer runs (killed part way, where no handler could
// remove it) is removed at the next write into that folder.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "rawrite/failure.h"
#include "rawrite/image.h"
#include "rawrite/target.h"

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

// Makes the temporary file that will replace finalPath, with the mode (and,
// where allowed, the owner) of the old file when old is given.
Result<Target> openReplacement(Target target, const std::string& finalPath, const struct stat* old);

// Renames the finished temporary file over the old one and makes the
// rename last. On failure the temporary file stays for undoFailedWrite.
std::optional<Failure> completeFolderTarget(Target& target);

// Removes the temporary files in folder whose writer no longer runs.
void removeStaleTemporaries(const std::string& folder);

}  // namespace rawrite
