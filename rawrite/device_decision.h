#pragma once
// Whether the writer may write a target. A floppy drive is written at once,
// and so is anything a floppy's size: a diskette in a USB floppy drive, a
// loop device or an image file of at most 2.88 MB. What is larger (a USB
// stick, a card, a large loop device or file), and a loop device or file
// that holds a disk image or a partition table, is written only after the
// user says so. A fixed disk and a partition are never written.
// No option turns this off: dd is the tool for writing such a disk on purpose.
#include <cstdint>
#include <string>
#include <string_view>

#include "rawrite/device_facts.h"

namespace rawrite {

enum class Verdict { write, ask, refuse };

struct DeviceDecision {
    Verdict verdict = Verdict::refuse;
    std::string reason;  // for ask and refuse: "it is a fixed disk, not a floppy"
};

// noPrompt is -n: nobody is there to answer, so what would be asked is
// refused.
DeviceDecision decideDevice(const DeviceFacts& facts, bool noPrompt);

// A regular file standing in for the floppy, as it is before the write.
struct FileFacts {
    bool exists = false;
    std::uint64_t bytes = 0;
    std::string signature;  // disk_signature.h; empty for none
};

DeviceDecision decideFile(const FileFacts& facts, bool noPrompt);

// "A: (/dev/sdb, 500 GB, WDC WD5000AAKX)": the drive with what the device is.
std::string deviceLabel(std::string_view drive, const DeviceFacts& facts);

}  // namespace rawrite
