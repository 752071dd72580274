// Any bytes as the CD's version file, read into buffers of many sizes: never
// crash, never write past the buffer, and keep at most four characters of
// the first line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "disks/image_index.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// One private CD per fuzzing process, drive V, removed when it ends.
struct FuzzCd {
    std::string root;
    FuzzCd() {
        const char* tmp = std::getenv("TMPDIR");
        root = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvane-fuzz-XXXXXX";
        if (!::mkdtemp(root.data())) std::abort();
        ::setenv("DOS_DRIVE_V", root.c_str(), 1);
    }
    ~FuzzCd() {
        ::unlink(file().c_str());
        ::rmdir(root.c_str());
    }
    std::string file() const { return root + "/version"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzCd cd;
    if (std::FILE* out = std::fopen(cd.file().c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    // The size the program uses, and small ones that cut the line early.
    for (int bufferSize : {lineBufferSize, 1, 2, 3, 4, 5, 6, 7}) {
        // Exactly as large as asked, so the sanitizer sees any byte past it.
        std::vector<char> line(static_cast<std::size_t>(bufferSize));
        const bool read = readVersionText("V:\\version", line.data(), bufferSize);
        const std::size_t length = ::strnlen(line.data(), line.size());
        check(length < line.size());
        check(length <= 4);
        if (!read) check(length == 0);
    }
    ::unlink(cd.file().c_str());
    return 0;
}
