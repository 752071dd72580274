#include <array>
#include <cstdint>
#include <limits>

#include "disks/image_index.h"
#include "disks/line_fields.h"
#include "platform/textfile.h"

namespace disks {

// An image number is 16 bits: a line beyond the last number that fits
// cannot name an image, so the scan ends there.
static constexpr int lastImageNumber = std::numeric_limits<std::int16_t>::max();

ScanResult scanImageNumber(const char* indexPath, const char* scsi, const char* eth,
                           const char* cd, std::int16_t& imageNumber) {
    imageNumber = -1;
    platform::DosFile file;
    if (!file.open(indexPath)) return ScanResult::CannotOpen;

    std::array<char, lineBufferSize> line{};
    // Every line read counts, comments and the pieces of an over-long line too.
    for (int counter = 0; counter <= lastImageNumber && file.getLine(line.data(), lineBufferSize);
         ++counter) {
        if (line[0] == '#') continue;
        LineFields fields;
        if (!fields.take()) return ScanResult::OutOfMemory;
        if (fields.split(line.data()) && fields.matches(scsi, eth, cd)) {
            imageNumber = static_cast<std::int16_t>(counter);
            return ScanResult::Matched;
        }
    }
    return ScanResult::NoMatch;
}

}  // namespace disks
