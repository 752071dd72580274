// Any bytes as the CD's version file, read into buffers of many sizes: never
// crash, never write past the buffer, and keep at most four characters of
// the first line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "disks/image_index.h"
#include "fuzz/fuzz_scratch.h"

using fuzzscratch::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One private CD per fuzzing process, drive V.
    static const fuzzscratch::ScratchDir cd("tolvane-fuzz", {'V'});
    static const bool linked = cd.link(".", "Again");
    check(linked);
    const std::string file = cd.file("version");
    fuzzscratch::writeInput(file, data, size);
    // The size the program uses, and small ones that cut the line early;
    // the last through a link inside the drive.
    for (int bufferSize : {disks::lineBufferSize, 1, 2, 3, 4, 5, 6, 7}) {
        // Exactly as large as asked, so the sanitizer sees any byte past it.
        std::vector<char> line(static_cast<std::size_t>(bufferSize));
        const char* path = bufferSize == 7 ? "V:\\Again\\version" : "V:\\version";
        const bool read = disks::readVersionText(path, line.data(), bufferSize);
        const std::size_t length = ::strnlen(line.data(), line.size());
        check(length < line.size());
        check(length <= 4);
        if (!read) check(length == 0);
    }
    return 0;
}
