#include "sync_cadence.h"

#include <algorithm>
#include <limits>

namespace rawrite {

void SyncCadence::flushed(std::uint64_t bytes, double seconds) {
    if (bytes == 0) return;
    if (seconds <= 0) {
        // Too fast to measure: no limit that a second could set.
        budget_ = std::numeric_limits<std::uint64_t>::max() / 2;
        return;
    }
    const double ahead = static_cast<double>(bytes) / seconds * aheadSeconds;
    constexpr double most = static_cast<double>(std::numeric_limits<std::uint64_t>::max() / 2);
    const auto bytesAhead = static_cast<std::uint64_t>(std::min(ahead, most));
    budget_ = std::max(unit, bytesAhead / unit * unit);
}

}  // namespace rawrite
