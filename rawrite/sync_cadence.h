#pragma once
// When a device is flushed while an image is written to it: so that the
// progress shown, which counts what was handed to the system, runs at most
// about a second ahead of what is on the medium, with as few flushes as that
// allows. The rate is measured as the writing goes: a floppy is flushed every
// second or so, a fast device once at the end. A flush on the way waits for
// the blocks to reach the drive; the drive's own cache is emptied at the end.
#include <cstdint>

namespace rawrite {

class SyncCadence {
public:
    // Before anything is measured: half a second of a slow floppy drive.
    static constexpr std::uint64_t firstBudget = 16 * 1024;
    // How far ahead of the medium the count may run, aimed below the second
    // that is allowed, as the next stretch may be slower than the last.
    static constexpr double aheadSeconds = 0.8;
    // A flush is due at the latest this long after the last one, whatever
    // the count: a device that slows down is caught again.
    static constexpr double longestGapSeconds = 0.5;
    // Flushes fall on whole pages.
    static constexpr std::uint64_t unit = 4096;

    // The bytes that may be written before the next flush.
    std::uint64_t budget() const { return budget_; }
    // The size of the next write, at most block, with unsynced bytes
    // written since the last flush: it ends where the next flush is due.
    std::uint64_t room(std::uint64_t unsynced, std::uint64_t block) const {
        const std::uint64_t left = unsynced < budget_ ? budget_ - unsynced : unit;
        return left < block ? left : block;
    }
    // Whether unsynced bytes, written in the given time since the last
    // flush ended, are to be flushed now.
    bool due(std::uint64_t unsynced, double secondsSinceFlush) const {
        return unsynced > 0 && (unsynced >= budget_ || secondsSinceFlush >= longestGapSeconds);
    }
    // A flush of bytes ended, seconds after the one before it ended (the
    // writing and the flush together): the next budget follows that rate.
    void flushed(std::uint64_t bytes, double seconds);

private:
    std::uint64_t budget_ = firstBudget;
};

}  // namespace rawrite
