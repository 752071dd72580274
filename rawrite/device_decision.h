#pragma once
// Whether the writer may write a block device: a floppy drive, a loop
// device or a floppy-sized removable medium at once; larger removable media
// (a USB stick, a card) only after the user says so; a fixed disk never.
// No option turns this off: dd is the tool for writing such a disk on purpose.
#include <string>
#include <string_view>

#include "device_facts.h"

namespace rawrite {

enum class Verdict { write, ask, refuse };

struct DeviceDecision {
    Verdict verdict = Verdict::refuse;
    std::string reason;  // for ask and refuse: "it is a fixed disk, not a floppy"
};

// noPrompt is -n: nobody is there to answer, so what would be asked is
// refused.
DeviceDecision decideDevice(const DeviceFacts& facts, bool noPrompt);

// "A: (/dev/sdb, 500 GB, WDC WD5000AAKX)": the drive with what the device is.
std::string deviceLabel(std::string_view drive, const DeviceFacts& facts);

}  // namespace rawrite
