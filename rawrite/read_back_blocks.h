#pragma once
// How much of a device is read back at a time when each read goes to the
// medium itself: as much as takes most of a second at the rate measured so
// far, so that the verify's progress moves every second on a slow floppy,
// which loses little to the turn of the disk between two reads, while a
// fast device is read back in a few large reads.
#include <cstdint>

namespace rawrite {

class ReadBackBlocks {
public:
    // Before anything is measured: half a second of a slow floppy drive.
    static constexpr std::uint64_t firstBytes = 16 * 1024;
    // The buffer's size: larger reads save nothing measurable.
    static constexpr std::uint64_t mostBytes = 1024 * 1024;
    static constexpr double aimSeconds = 0.8;
    // Reads fall on whole pages, which are whole sectors of any drive.
    static constexpr std::uint64_t unit = 4096;

    std::uint64_t next() const { return next_; }
    // A read of bytes took seconds: the next one follows that rate.
    void read(std::uint64_t bytes, double seconds);

private:
    std::uint64_t next_ = firstBytes;
};

}  // namespace rawrite
