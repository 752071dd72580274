// Any bytes as the configuration file: read them, never crash, never read
// outside the record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kitfiles/config.h"

namespace {

// One private directory per fuzzing process, removed when it ends.
struct FuzzDir {
    std::string path;
    FuzzDir() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvane-fuzz-XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~FuzzDir() {
        ::unlink(file().c_str());
        ::rmdir(path.c_str());
    }
    std::string file() const { return path + "/Tolvane Disk Utility.cfg"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDir dir;
    const std::string file = dir.file();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    kitfiles::resetConfig();
    kitfiles::loadSettingsFrom(file);
    const kitfiles::ConfigRecord& r = kitfiles::configRecord();
    // Touch every accessor so a bad offset shows under the sanitizers.
    volatile std::size_t sink = r.version().size();
    sink = sink + static_cast<std::size_t>(r.colorScheme() + r.tabWidth() + r.screenLines());
    sink = sink + r.snowy() + r.border() + r.titleBar() + r.statusBar() + r.texture();
    for (int cls = 0; cls < kitfiles::colorClasses; ++cls)
        for (int pair = 0; pair < 4; ++pair) sink = sink + r.color(cls, pair, 0) + r.color(cls, pair, 1);
    ::unlink(file.c_str());
    return 0;
}
