// CD image bytes through the drive layer: the directory read into the index,
// look-ups by DOS name, and every file found read from its place. Nothing
// found lies past the end of the bytes, and a file reads exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "platform/cd_image.h"
#include "platform/drive_files.h"
#include "platform/textfile.h"

namespace {

constexpr const char* names[] = {
    "Q:\\IMAGES\\VERSION", "Q:images/1.00/boot0001.img", "Q:\\DOS\\RAWRITE.EXE;1", "Q:\\EMPTY.", "Q:\\", "Q:\\IMAGES",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzscratch::ScratchDir scratch("tolvane-fuzz-cd");
    const std::string path = scratch.file("cd.iso");
    static const bool mapped = ::setenv("DOS_DRIVE_Q", path.c_str(), 1) == 0;
    fuzzscratch::check(mapped);
    fuzzscratch::writeInput(path, data, size);
    // Rewritten faster than the file's times tell: read it anew each time.
    platform::forgetCdImages();
    for (const char* name : names) {
        const auto location = platform::locateDosFile(name);
        if (!location) {
            fuzzscratch::check(!platform::dosFileExists(name));
            continue;
        }
        fuzzscratch::check(location->inImage && location->size);
        fuzzscratch::check(location->offset + *location->size <= size);
        platform::DosFile file;
        fuzzscratch::check(file.open(name, platform::DosFile::Mode::Binary));
        std::string bytes(static_cast<std::size_t>(*location->size) + 1, '\0');
        fuzzscratch::check(file.read(bytes.data(), bytes.size()) == *location->size);
        if (*location->size > 0)
            fuzzscratch::check(std::memcmp(bytes.data(), data + location->offset, bytes.size() - 1) == 0);
    }
    return 0;
}
