#pragma once
// The four field buffers that reading one data line of the image index needs.
#include <cstring>

#include "disks/image_index.h"
#include "platform/heap.h"

struct LineFields {
    platform::HeapBlock cScsiDriver, cEthDriver, cCDDriver, cNumber;

    // All four or none: on a failure the ones already had go back at once.
    bool take() {
        for (platform::HeapBlock* field : {&cScsiDriver, &cEthDriver, &cCDDriver, &cNumber}) {
            *field = platform::heapTake(fieldBufferSize);
            if (!*field) {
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
    bool split(const char* line) const {
        return splitDataLine(line, cNumber.get(), cScsiDriver.get(), cEthDriver.get(),
                             cCDDriver.get());
    }
    // Byte for byte, SCSI first, stopping at the first difference.
    bool matches(const char* scsi, const char* eth, const char* cd) const {
        return std::strcmp(cScsiDriver.get(), scsi) == 0 && std::strcmp(cEthDriver.get(), eth) == 0 &&
               std::strcmp(cCDDriver.get(), cd) == 0;
    }
};
