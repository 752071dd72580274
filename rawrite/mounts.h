#pragma once
// Is a target in use by a mounted file system? Writing under a mounted file
// system destroys it, so the writer refuses such a target.
#include <sys/types.h>

namespace rawrite {

// True when a mounted file system sits on the block device rdev.
bool isMountedDevice(dev_t rdev);

// True when the regular file (device, inode) backs a loop device that is
// mounted: a floppy image someone loop-mounted to look inside.
bool isLoopMountedFile(dev_t device, ino_t inode);

}  // namespace rawrite
