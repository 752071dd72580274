#pragma once
// Is a target in use by a mounted file system? Writing under a mounted file
// system destroys it, so the writer refuses such a target.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace rawrite {

// The mounted source of one line of /proc/self/mounts (its first field),
// with the octal escapes the kernel writes for blanks, tabs, newlines and
// backslashes decoded.
std::string mountSource(std::string_view line);

// Where a file system on the block device rdev is mounted; empty when none is.
std::string mountPointOf(dev_t rdev);
// Where the loop device backed by the regular file (device, inode) is
// mounted (a floppy image someone loop-mounted to look inside); empty when
// none is.
std::string loopMountPointOf(dev_t device, ino_t inode);

// Where a file system on a partition of the disk rdev is mounted; empty
// when none is.
std::string partitionMountPointOf(dev_t rdev);

}  // namespace rawrite
