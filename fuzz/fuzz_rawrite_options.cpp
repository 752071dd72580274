// Any bytes as the writer's command line, cut into words at NUL bytes: parse
// them, never crash, and accept only a complete, sound set of options.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "rawrite/options.h"

using fuzzscratch::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) words.emplace_back();
        else words.back() += static_cast<char>(data[i]);
    }
    if (size == 0) words.clear();
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    auto options = rawrite::parseOptions(argv);
    if (!options) {
        check(options.failure().code != rawrite::ExitCode::ok);
        check(!options.failure().message.empty());
        return 0;
    }
    const rawrite::Options& o = options.value();
    if (o.help || o.version) return 0;
    check(!o.image.empty());
    check(std::isalpha(static_cast<unsigned char>(o.drive)) != 0);
    return 0;
}
