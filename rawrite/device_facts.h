#pragma once
// What the kernel tells about a block device, read from sysfs before the
// device is opened: enough to tell a floppy drive from a disk with data.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rawrite {

enum class DeviceKind { floppyDrive, loop, other };

struct DeviceFacts {
    std::string path;  // "/dev/sdb"
    DeviceKind kind = DeviceKind::other;
    bool removable = false;
    std::uint64_t bytes = 0;  // 0: no medium, or unknown
    std::string model;        // blanks at the end trimmed; may be empty
    // A partition of a disk (its own "partition" attribute, or a parent
    // that is a disk): never a floppy, which has none.
    bool partition = false;
    std::string backingFile;  // a loop device's file, as the loop driver names it
    // What its first bytes say it holds (disk_signature.h), when read.
    std::string signature;
};

// The facts of the block device rdev found at path, read below sysfsRoot
// ("/sys"; tests give a made-up tree). A partition takes removable and model
// from its disk, and says it is one. A built-in floppy drive is known by its major number, a
// loop device by the loop driver's directory. Facts sysfs does not give stay
// at their defaults, which a decision reads as a fixed disk.
DeviceFacts readDeviceFacts(std::string_view path, dev_t rdev, std::string_view sysfsRoot = "/sys");

// "500 GB", "16 GB", "1.4 MB": decimal units, as disks are sold.
std::string sizeText(std::uint64_t bytes);

}  // namespace rawrite
