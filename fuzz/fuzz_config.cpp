// Any bytes as the configuration file: read them, never crash, never read
// outside the record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "kitfiles/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzscratch::ScratchDir dir;
    const std::string file = dir.file("Tolvane Disk Utility.cfg");
    fuzzscratch::writeInput(file, data, size);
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
