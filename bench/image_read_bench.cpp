// The writer's image read into memory: openImage on a 1.44 MB and a 2.88 MB
// image in a temporary folder, the file in the page cache, so that what is
// timed is the buffer and the copy, not the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "rawrite/image.h"

namespace {

class ImageFiles {
public:
    ImageFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-image-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir_ = pattern;
    }
    ~ImageFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string file(long bytes) {
        const auto path = dir_ / ("image-" + std::to_string(bytes) + ".img");
        if (!std::filesystem::exists(path)) {
            std::ofstream out(path, std::ios::binary);
            for (long i = 0; i < bytes; ++i) out.put(static_cast<char>(i * 7 + 3));
        }
        return path.string();
    }

private:
    std::filesystem::path dir_;
};

void BM_openImage(benchmark::State& state) {
    static ImageFiles files;
    const std::string path = files.file(state.range(0));
    for (auto _ : state) {
        auto image = rawrite::openImage(path);
        if (!image) {
            state.SkipWithError("openImage failed");
            break;
        }
        benchmark::DoNotOptimize(image.value().bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_openImage)->Arg(1'474'560)->Arg(2'949'120)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
