// parseFile on large generated image indexes: 10,000, 100,000 and 1,000,000
// lines with 1,000 distinct names per field, and 1,000,000 lines whose every
// name is new (BM_parseFileDistinct: 3,000,000 listed names). The files are written once per
// run into TOLVANE_BENCH_DIR (kept, so a script can run other tools on the
// very same files) or into a temporary directory removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "disks/driver_state.h"
#include "disks/image_index.h"
#include "disks/selection_list.h"
#include "platform/heap.h"

namespace {

constexpr int distinctNames = 1000;

class IndexFiles {
public:
    IndexFiles() {
        if (const char* dir = std::getenv("TOLVANE_BENCH_DIR"); dir && *dir) {
            dir_ = dir;
            std::filesystem::create_directories(dir_);
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            dir_ = pattern;
            owned_ = true;
        }
        ::setenv("DOS_DRIVE_X", dir_.c_str(), 1);
    }
    ~IndexFiles() {
        std::error_code ignored;
        if (owned_) std::filesystem::remove_all(dir_, ignored);
    }

    // The DOS path of the index with that many lines, written on first use.
    std::string dosPath(long lines, bool distinct = false) {
        const std::string name = (distinct ? "distinct-" : "index-") + std::to_string(lines) + ".idx";
        const std::filesystem::path host = dir_ / name;
        if (!std::filesystem::exists(host)) write(host, lines, distinct ? lines : distinctNames);
        sizes_["X:\\" + name] = static_cast<long>(std::filesystem::file_size(host));
        return "X:\\" + name;
    }
    long bytes(const std::string& dosPath) const { return sizes_.at(dosPath); }

private:
    // A comment header, then data lines written with a blank after each
    // separator and CR LF ends, as the CD carries them; every field walks
    // through its 1,000 names in its own order, " None" among them.
    static void write(const std::filesystem::path& path, long lines, long names) {
        std::ofstream out(path, std::ios::binary);
        out << "# Tolvane image index\r\n# number; SCSI; Ethernet; CD-ROM\r\n";
        for (long i = 2; i < lines; ++i) {
            out << number(i % 10000) << "; " << name("Adaptec AHA-", i, names) << "; "
                << name("SMC Ultra ", i * 7 + 3, names) << "; " << name("Mitsumi LU", i * 13 + 5, names) << "\r\n";
        }
    }
    static std::string number(long n) {
        char text[8];
        std::snprintf(text, sizeof text, "%04ld", n);
        return text;
    }
    static std::string name(const char* kind, long k, long names) {
        k %= names;
        if (k == 0) return "None";
        char text[24];
        std::snprintf(text, sizeof text, "%03ld", k);
        return kind + std::string(text);
    }

    std::filesystem::path dir_;
    bool owned_ = false;
    std::map<std::string, long> sizes_;
};

IndexFiles& files() {
    static IndexFiles f;
    return f;
}

void freshLists() {
    for (auto* list : disks::driverChoices().lists()) {
        list->reset(platform::heapNew<disks::SelectionList>());
        disks::listInit(list->get());
    }
}

long listedNames() {
    long n = 0;
    for (auto* list : disks::driverChoices().lists())
        for (const char* t = disks::listFirst(list->get()); t; t = disks::listNext(list->get())) ++n;
    return n;
}

void parseIndex(benchmark::State& state, bool distinct) {
    const long lines = state.range(0);
    const std::string path = files().dosPath(lines, distinct);
    for (auto _ : state) {
        state.PauseTiming();
        freshLists();
        state.ResumeTiming();
        if (!disks::parseFile(path.c_str())) {
            state.SkipWithError("parseFile failed");
            break;
        }
    }
    state.counters["names"] = static_cast<double>(listedNames());
    disks::driverChoices().scsiList.reset();
    disks::driverChoices().ethList.reset();
    disks::driverChoices().cdList.reset();
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * files().bytes(path));
}

void BM_parseFile(benchmark::State& state) { parseIndex(state, false); }
void BM_parseFileDistinct(benchmark::State& state) { parseIndex(state, true); }

BENCHMARK(BM_parseFileDistinct)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parseFile)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
