/*
 * Writes an image in stretches, waiting for each to reach the medium before the next begins. The
 * loop at the end puts blocks until the cadence calls for a flush, follows that stretch down, then
 * feeds its size and duration back, which sets the length of the next one. A failed step ends the
 * whole write at once.
 */
#include "rawrite/sync_cadence.h"

#include <algorithm>
#include <limits>

namespace rawrite {

namespace {

constexpr std::uint64_t mostBudget = std::numeric_limits<std::uint64_t>::max() / 2;

std::uint64_t wholePages(double bytes) {
    // Capped before the cast, as converting a double too large for the integer type is undefined.
    const auto whole = static_cast<std::uint64_t>(std::min(bytes, static_cast<double>(mostBudget)));
    return std::max(SyncCadence::unit, whole / SyncCadence::unit * SyncCadence::unit);
}

// The bar moves in steps of about a percent, on whole pages.
std::uint64_t followStep(std::uint64_t size) {
    // Rounded up to pages: 1474560 bytes give 14745, so 16384. Below 100 bytes this is 0, and the
    // minimum of one page keeps the division by step valid.
    const std::uint64_t percent = (size / 100 + SyncCadence::unit - 1) / SyncCadence::unit * SyncCadence::unit;
    return std::max(SyncCadence::unit, percent);
}

// Sends the stretch on and follows it to the medium step by step: the device
// gets the whole stretch at once, the bar each step as it lands.
bool followToMedium(Medium& medium, std::uint64_t from, std::uint64_t to, std::uint64_t step,
                    const std::function<void(std::uint64_t)>& reached) {
    if (!medium.sendOn(from, to - from)) return false;
    for (std::uint64_t at = from; at < to;) {
        // Steps are counted from the start of the image, not of the stretch: from 20480 with step
        // 16384 the first wait ends at 32768.
        const std::uint64_t end = std::min(to, (at / step + 1) * step);
        if (!medium.waitOn(at, end - at)) return false;
        at = end;
        reached(at);
    }
    return true;
}

}  // namespace

void SyncCadence::flushed(std::uint64_t bytes, double seconds) {
    if (bytes == 0) return;
    recent_[next_] = {bytes, std::max(0.0, seconds)};
    next_ = (next_ + 1) % recent_.size();
    kept_ = std::min(kept_ + 1, recent_.size());
    Stretch measured;
    for (std::size_t i = 0; i < kept_ && measured.seconds < measureSeconds; ++i) {
        // Newest first; adding the ring's size keeps the unsigned index from wrapping below zero.
        const Stretch& s = recent_[(next_ + recent_.size() - 1 - i) % recent_.size()];
        measured.bytes += s.bytes;
        measured.seconds += s.seconds;
    }
    if (measured.seconds <= 0) {
        budget_ = wholePages(2.0 * static_cast<double>(std::max(budget_, bytes)));
        return;
    }
    // For example, 1000000 bytes in 1 second give 800000, cut to 798720.
    budget_ = wholePages(static_cast<double>(measured.bytes) / measured.seconds * aheadSeconds);
}

bool writeAtMediumPace(Medium& medium, std::uint64_t size, std::uint64_t block,
                       const std::function<void(std::uint64_t)>& reached) {
    SyncCadence cadence;
    const std::uint64_t step = followStep(size);
    std::uint64_t onMedium = 0;
    double lastFlush = medium.now();
    for (std::uint64_t offset = 0; offset < size;) {
        const std::uint64_t n = std::min(cadence.room(offset - onMedium, block), size - offset);
        if (!medium.put(offset, n)) return false;
        offset += n;
        const std::uint64_t unsynced = offset - onMedium;
        // The last stretch is followed even when no flush is due, so success means every byte was
        // waited for.
        if (offset < size && !cadence.due(unsynced, medium.now() - lastFlush)) continue;
        if (!followToMedium(medium, onMedium, offset, step, reached)) return false;
        const double now = medium.now();
        cadence.flushed(unsynced, now - lastFlush);
        lastFlush = now;
        onMedium = offset;
    }
    return true;
}

}  // namespace rawrite
