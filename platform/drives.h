#pragma once
// DOS drive letters and paths on Linux. DOS_DRIVE_<letter> names what a
// letter stands for; unless the environment says otherwise A and B are the
// machine's first and second floppy drive (A is /dev/fd0 when there is
// none), C is / and D is /media/cdrom. Any other letter, or a non-letter, is
// no drive.
#include <optional>
#include <string>
#include <string_view>

#include "platform/path_walk.h"

namespace platform {

// The host path a drive letter stands for (either case of the letter).
std::optional<std::string> driveRoot(char letter);

// Translates a DOS path to a host path. "X:\dir\file" is joined to the
// drive's root; a path without a drive is relative to the current directory.
// Backslash and slash both separate components. A component not found as
// written is matched without regard to case; if none matches, it is kept as
// written (so the caller's open fails naturally). No value when the path
// names no drive, or when a symbolic link on the way leads out of the
// drive's root: every path of a drive stays inside that drive.
std::optional<std::string> hostPath(std::string_view dosPath);

// A DOS folder, for a caller that looks for several files in it: the folder
// is walked once, and listed at most once for the names not found as
// written. path(name) is what hostPath gives for the folder, a separator
// and the name.
class DosFolder {
public:
    explicit DosFolder(std::string_view dosFolder);
    std::optional<std::string> path(std::string_view name) const;

    struct Found {
        std::string path;
        bool absent;  // nothing there: the folder's listing lacks a component
    };
    // path(name), and whether the walk saw that the path names nothing,
    // which spares the caller a look of its own.
    std::optional<Found> find(std::string_view name) const&;
    // The same, of a folder not asked again: its walk goes on in place.
    std::optional<Found> find(std::string_view name) &&;

private:
    std::optional<Found> judged(PathWalk& walk) const;

    std::optional<std::string> root_;  // the drive's, for a path with a drive
    mutable std::optional<std::string> realRoot_;  // its real path, once a link asks for it
    bool ended_ = false;               // the folder held a NUL: no name follows it
    std::optional<PathWalk> walk_;     // none when the path names no drive
};

}  // namespace platform
