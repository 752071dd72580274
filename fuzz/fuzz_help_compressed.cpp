// Any bytes as the compressed help file: its code tree is taken or refused,
// every line read is a whole line within the buffer, and positions told lead
// back to the same lines. Never a crash, a hang or a read outside a buffer.
#include <cstddef>
#include <cstdint>

#include "fuzz/help_fuzz_files.h"
#include "kitfiles/help_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static helpfuzz::HelpFuzzDir dir;
    const std::string base = dir.write(".hlp", data, size);
    kitfiles::releaseHelpTree();
    helpfuzz::readAndReturn(base);
    kitfiles::HelpIndex index;
    index.load(base);
    // Positions from the input itself: any of them is safe to move to.
    kitfiles::HelpReader reader;
    if (reader.open(base) == kitfiles::HelpForm::Compressed && size >= 5) {
        char line[kitfiles::helpLineSize];
        const kitfiles::HelpPosition at{static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)),
                                        static_cast<std::uint8_t>(data[3] % 10)};
        if (reader.moveTo(at))
            for (int i = 0; i < 8 && reader.nextLine(line); ++i) {
            }
    }
    return 0;
}
