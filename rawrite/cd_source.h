#pragma once
// Where the image is read from: the CD. No target may be any part of it,
// however it is named: the CD device under another node, a loop device over
// the CD image, the file behind a CD that is a loop device, a file or folder
// inside a CD folder, or the device that holds the file system the image
// lies on.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rawrite/image.h"

namespace rawrite {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

struct CdSource {
    char letter = 0;   // the drive letter the image names; 0 for a host path
    std::string root;  // a CD folder's root, canonical; empty for none
    std::string rootName;  // "D: (/media/cdrom)"
    // Each with what messages call it ("the CD drive D:").
    std::vector<std::pair<dev_t, std::string>> devices;
    std::vector<std::pair<FileId, std::string>> files;
};

// sysfsRoot is where the loop devices' backing files are read ("/sys").
CdSource cdSourceOf(const Image& image, std::string_view sysfsRoot);

// What a target is, as far as the CD could be it.
struct TargetIdentity {
    std::optional<dev_t> device;      // a block device
    std::optional<FileId> loopFile;   // the file behind a loop device
    std::optional<FileId> file;       // an existing regular file
    std::string path;                 // a file's or folder's canonical path
};

// Why the target is a part of the CD ("it is the CD image of D:"); empty
// when it is none.
std::string cdConflict(const CdSource& cd, const TargetIdentity& target);

// The canonical form of a path that may not exist yet (its folder's
// canonical path and its name); the path as given when even its folder is
// not there.
std::string canonicalPath(const std::string& path);

// The file behind the loop device rdev, when it is one.
std::optional<FileId> loopBackingFile(dev_t rdev, std::string_view sysfsRoot);

}  // namespace rawrite
