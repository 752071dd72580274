/*
 * Sizes the next read from the latest measured rate alone, without averaging.
 */
#include "rawrite/read_back_blocks.h"

#include <algorithm>

namespace rawrite {

void ReadBackBlocks::read(std::uint64_t bytes, double seconds) {
    if (bytes == 0) return;
    if (seconds <= 0) {
        next_ = mostBytes;  // too fast to measure
        return;
    }
    const double aimed = static_cast<double>(bytes) / seconds * aimSeconds;
    const auto capped = static_cast<std::uint64_t>(std::min(aimed, static_cast<double>(mostBytes)));
    // 16384 bytes in 0.5 s aim at 26214, rounded down to 24576; a very slow read would round to 0,
    // hence the minimum.
    next_ = std::max(unit, capped / unit * unit);
}

}  // namespace rawrite
