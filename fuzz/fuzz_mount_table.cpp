// Any bytes as /proc/self/mounts: decode every line's source, never crash,
// never read past a line, and leave text without escapes as it stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scratch.h"
#include "rawrite/mounts.h"

using fuzzscratch::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view table(reinterpret_cast<const char*>(data), size);
    while (!table.empty()) {
        const auto end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        const std::string_view field = line.substr(0, line.find(' '));
        const std::string source = rawrite::mountSource(line);
        check(source.size() <= field.size());
        if (field.find('\\') == std::string_view::npos) check(source == field);
        if (end == std::string_view::npos) break;
        table.remove_prefix(end + 1);
    }
    return 0;
}
