#pragma once
// The four field buffers that reading one data line of the image index needs.
// They are claimed from the fallible heap for every line, as four blocks of
// their own would be, and live here: no request to the C library per line.
#include <array>
#include <cstring>

#include "disks/image_index.h"
#include "platform/heap.h"

namespace disks {

class FieldBuffer {
public:
    FieldBuffer() = default;
    FieldBuffer(const FieldBuffer&) = delete;
    FieldBuffer& operator=(const FieldBuffer&) = delete;
    ~FieldBuffer() { reset(); }
    bool take() {
        reset();
        claimed_ = platform::heapClaim();
        return claimed_;
    }
    void reset() noexcept {
        if (claimed_) platform::heapUnclaim();
        claimed_ = false;
    }
    explicit operator bool() const { return claimed_; }
    char* get() { return claimed_ ? bytes_.data() : nullptr; }
    const char* get() const { return claimed_ ? bytes_.data() : nullptr; }

private:
    std::array<char, fieldBufferSize> bytes_;
    bool claimed_ = false;
};

struct LineFields {
    FieldBuffer cScsiDriver, cEthDriver, cCDDriver, cNumber;

    // All four or none: on a failure the ones already had go back at once.
    bool take() {
        for (FieldBuffer* field : {&cScsiDriver, &cEthDriver, &cCDDriver, &cNumber}) {
            if (!field->take()) {
                release();
                return false;
            }
        }
        return true;
    }
    void release() noexcept {
        cScsiDriver.reset();
        cEthDriver.reset();
        cCDDriver.reset();
        cNumber.reset();
    }
    bool split(const char* line) {
        return splitDataLine(line, cNumber.get(), cScsiDriver.get(), cEthDriver.get(),
                             cCDDriver.get());
    }
    // Byte for byte, SCSI first, stopping at the first difference.
    bool matches(const char* scsi, const char* eth, const char* cd) const {
        return std::strcmp(cScsiDriver.get(), scsi) == 0 && std::strcmp(cEthDriver.get(), eth) == 0 &&
               std::strcmp(cCDDriver.get(), cd) == 0;
    }
};

}  // namespace disks
