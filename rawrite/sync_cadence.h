#pragma once
// How an image goes to a device: handed to the system in stretches, each
// sent on to the device, and counted as written only once it is there, so
// the progress shown never runs ahead of the medium, whatever the device
// does (a floppy, a stick that takes a first burst at once and is slow
// after it, a throttled device). The stretches are as long as about a
// second of the device's rate measured over real time, so that the bytes in
// the system's hands, which go on to the drive even when we are ended, stay
// within a second or so of writing, with as few flushes as that allows.
// The drive's own cache is emptied once, at the end (by the caller).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace rawrite {

class SyncCadence {
public:
    // Before anything is measured: half a second of a slow floppy drive.
    static constexpr std::uint64_t firstBudget = 16 * 1024;
    // How far ahead of the medium the bytes handed over may run, aimed below
    // the second that is allowed, as the next stretch may be slower.
    static constexpr double aheadSeconds = 0.8;
    // A flush is due at the latest this long after the last one, whatever
    // the count: a device that slows down is caught again.
    static constexpr double longestGapSeconds = 0.5;
    // The rate is taken over at least this much real time, from the latest
    // stretches back: one stretch that went at once (a first burst that the
    // device took into a cache) says nothing of the rate after it.
    static constexpr double measureSeconds = 1.0;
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
    // writing and the flush together): the next budget follows the rate of
    // the latest second of real time. While no time at all could be
    // measured, the budget only doubles.
    void flushed(std::uint64_t bytes, double seconds);

private:
    struct Stretch {
        std::uint64_t bytes = 0;
        double seconds = 0;
    };
    static constexpr std::size_t keptStretches = 16;

    std::uint64_t budget_ = firstBudget;
    std::array<Stretch, keptStretches> recent_{};  // a ring, newest at next_ - 1
    std::size_t next_ = 0;
    std::size_t kept_ = 0;
};

// The steps of writing to a device, each false with errno set on failure.
class Medium {
public:
    virtual ~Medium() = default;
    // Hands size bytes of the image at offset to the system.
    virtual bool put(std::uint64_t offset, std::uint64_t size) = 0;
    // Starts bytes handed over on their way to the device, without waiting.
    virtual bool sendOn(std::uint64_t offset, std::uint64_t size) = 0;
    // Waits until those bytes are on the device.
    virtual bool waitOn(std::uint64_t offset, std::uint64_t size) = 0;
    // A steady clock, in seconds.
    virtual double now() = 0;
};

// Writes size bytes at the device's pace in writes of at most block bytes;
// reached is told the bytes that are on the device, about each percent.
// False with errno set when a step failed.
bool writeAtMediumPace(Medium& medium, std::uint64_t size, std::uint64_t block,
                       const std::function<void(std::uint64_t)>& reached);

}  // namespace rawrite
