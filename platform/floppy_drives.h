#pragma once
// The machine's floppy drives, for a drive A or B that the environment does
// not name: the built-in ones (fd0, fd1) first, then USB floppy drives, which
// the kernel lists as SCSI disks.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The floppy sizes the kernel reports for a disk in a USB floppy drive:
// 720 KB, 1.2 MB, 1.44 MB and 2.88 MB.
inline constexpr std::array<std::uint64_t, 4> floppyCapacities{737'280, 1'228'800, 1'474'560, 2'949'120};

// The device paths ("/dev/fd0", "/dev/sdc") of the floppy drives that the
// block device list below sysfsRoot shows, in order. A USB floppy drive is a
// removable disk with a floppy's capacity, or one that reports a floppy
// drive's model or no medium.
std::vector<std::string> floppyDrives(std::string_view sysfsRoot = "/sys");

// The default for drive A (the first floppy drive, else /dev/fd0) or B (the
// second, else none); empty for any other letter.
std::string defaultFloppyDrive(char upperLetter, std::string_view sysfsRoot = "/sys");

}  // namespace platform
