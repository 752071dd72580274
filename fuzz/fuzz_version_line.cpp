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
    const auto readInto = [](const char* path, int bufferSize) {
        // Exactly as large as asked, so the sanitizer sees any byte past it.
        std::vector<char> line(static_cast<std::size_t>(bufferSize));
        const bool read = disks::readVersionText(path, line.data(), bufferSize);
        const std::size_t length = ::strnlen(line.data(), line.size());
        check(length < line.size());
        check(length <= 4);
        if (!read) check(length == 0);
        return std::string(line.data(), length);
    };
    // The size the program uses, and small ones that cut the line early.
    const std::string whole = readInto("V:\\version", disks::lineBufferSize);
    for (int bufferSize : {1, 2, 3, 4, 5, 6, 7}) readInto("V:\\version", bufferSize);
    // The same file through a link inside the drive.
    check(readInto("V:\\Again\\version", disks::lineBufferSize) == whole);
    return 0;
}
