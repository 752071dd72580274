// Any bytes as the plain-text help file: lines within the buffer, comments
// skipped, positions told lead back to the same lines.
#include <cstddef>
#include <cstdint>

#include "fuzz/help_fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static helpfuzz::HelpFuzzDir dir;
    helpfuzz::readAndReturn(dir.write(".TXT", data, size));
    return 0;
}
