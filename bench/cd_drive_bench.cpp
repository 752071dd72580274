// The CD as an image against the CD as a folder: opening the drive and
// reading an image index of 100,000 lines from an ISO 9660 image (its
// directory read anew each time) and from the same tree as a folder; the
// directory alone of the sample CD's image and of an image of 100,000 files
// (compare runs before and after a change of the reader: at most 1.2x). And a
// floppy written and verified with and without the checksum check. The
// targets are printed at the end of the one run:
//   the ISO read at most 1.5x the folder read; the check adds at most 20%.
// The floppy is an image file, and (as root, where loop devices can be had)
// a loop device as well, where the read-back comes from the device as it
// does from a floppy drive.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "disks/driver_state.h"
#include "fixture/iso_image.h"
#include "fixture/temp_dir.h"
#include "disks/image_index.h"
#include "disks/selection_list.h"
#include "platform/cd_image.h"
#include "platform/heap.h"
#include "rawrite/checksum.h"
#include "rawrite/image.h"
#include "rawrite/target.h"
#include "rawrite/write_verify.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr long indexLines = 100'000;
constexpr std::size_t floppyBytes = 1'474'560;

// The CD tree with its index, its image and a floppy image, and the ISO
// made from it with xorriso, in a temporary folder removed at the end.
class BenchCd {
public:
    BenchCd() : dir_(temp_.path()) {
        fs::create_directories(dir_ / "cd/images/1.00");
        std::ofstream(dir_ / "cd/images/version") << "1.00\r\n";
        std::ofstream index(dir_ / "cd/images/1.00/image.idx", std::ios::binary);
        index << "# Tolvane image index\r\n";
        for (long i = 1; i < indexLines; ++i)
            index << (i % 10000) << "; Adaptec AHA-" << i % 1000 << "; SMC Ultra " << (i * 7) % 1000
                  << "; Mitsumi LU" << (i * 13) % 1000 << "\r\n";
        index.close();
        std::string image(floppyBytes, '\0');
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 2654435761u) >> 13);
        std::ofstream(dir_ / "cd/images/rescue.img", std::ios::binary) << image;
        std::ofstream(dir_ / "cd/images/rescue2.img", std::ios::binary) << image;
        // rescue.img is listed, rescue2.img is not: the same write with and without the check.
        std::ofstream(dir_ / "cd/SHA256SUMS")
            << rawrite::hashHex(std::vector<unsigned char>(image.begin(), image.end()), rawrite::HashKind::sha256)
            << "  images/rescue.img\n";
        std::string why;
        ok_ = testfixture::makeIso(folder(), iso(), testfixture::IsoNames::rockRidge, why);
    }
    bool ok() const { return ok_; }
    std::string folder() const { return (dir_ / "cd").string(); }
    std::string iso() const { return (dir_ / "cd.iso").string(); }
    std::string floppy() const { return (dir_ / "floppy.img").string(); }

private:
    testfixture::TempDir temp_;
    const fs::path& dir_;
    bool ok_ = false;
};

BenchCd& cd() {
    static BenchCd made;
    return made;
}

// Runs a command; its first line of output, or "" when it fails.
std::string firstLineOf(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n = 0; started && (n = ::read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (!started || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return text.substr(0, text.find('\n'));
}

// A loop device over a file of a floppy's size, detached at the end.
class LoopFloppy {
public:
    LoopFloppy() {
        const std::string backing = cd().floppy() + ".loop";
        std::ofstream(backing, std::ios::binary) << std::string(floppyBytes, '\0');
        device_ = firstLineOf({"losetup", "--find", "--show", backing});
    }
    ~LoopFloppy() {
        if (!device_.empty()) firstLineOf({"losetup", "--detach", device_});
    }
    const std::string& device() const { return device_; }

private:
    std::string device_;
};

LoopFloppy& loopFloppy() {
    static LoopFloppy made;
    return made;
}

void freshLists() {
    for (auto* list : disks::driverChoices().lists()) {
        list->reset(platform::heapNew<disks::SelectionList>());
        disks::listInit(list->get());
    }
}

void readIndex(benchmark::State& state, const std::string& drive) {
    if (!cd().ok()) {
        state.SkipWithError("no ISO image (is xorriso installed?)");
        return;
    }
    ::setenv("DOS_DRIVE_D", drive.c_str(), 1);
    for (auto _ : state) {
        state.PauseTiming();
        freshLists();
        state.ResumeTiming();
        platform::forgetCdImages();  // the drive opened anew: its directory read again
        if (!disks::parseFile("D:\\images\\1.00\\image.idx")) {
            state.SkipWithError("parseFile failed");
            break;
        }
    }
    for (auto* list : disks::driverChoices().lists()) list->reset();
    state.SetItemsProcessed(state.iterations() * indexLines);
}

void BM_indexFromFolder(benchmark::State& state) { readIndex(state, cd().folder()); }

// The CD's own directory read into the drive's index, as on the first look-up
// of a drive that is an image.
void readDirectory(benchmark::State& state, const std::string& iso, std::size_t atLeast) {
    if (iso.empty()) {
        state.SkipWithError("no ISO image (is xorriso installed?)");
        return;
    }
    for (auto _ : state) {
        platform::forgetCdImages();
        const auto image = platform::cdImageAt(iso);
        if (!image || !image->problem().empty() || image->entryCount() < atLeast) {
            state.SkipWithError("the image's directory could not be read");
            break;
        }
    }
    platform::forgetCdImages();
}

// An ISO of 100,000 small files in 100 folders, made once.
std::string manyFilesIso() {
    static testfixture::TempDir dir;
    static const std::string made = [] {
        for (int d = 0; d < 100; ++d) {
            const fs::path folder = fs::path(dir.path()) / "cd" / ("D" + std::to_string(d));
            fs::create_directories(folder);
            for (int f = 0; f < 1000; ++f)
                std::ofstream(folder / ("F" + std::to_string(f) + ".TXT")) << d << ' ' << f << "\r\n";
        }
        std::string why;
        const std::string iso = dir.file("many.iso");
        return testfixture::makeIso(dir.file("cd"), iso, testfixture::IsoNames::rockRidge, why) ? iso : "";
    }();
    return made;
}

void BM_directoryOfSampleCdIso(benchmark::State& state) { readDirectory(state, TOLVANE_SAMPLE_CD_ISO, 10); }
void BM_directoryOf100kFilesIso(benchmark::State& state) { readDirectory(state, manyFilesIso(), 100'000); }
void BM_indexFromIso(benchmark::State& state) { readIndex(state, cd().iso()); }

void writeFloppy(benchmark::State& state, const char* image, const std::string& floppy) {
    if (!cd().ok()) {
        state.SkipWithError("no ISO image (is xorriso installed?)");
        return;
    }
    if (floppy.empty()) {
        state.SkipWithError("no loop device to be had here (needs root and the loop driver)");
        return;
    }
    ::setenv("DOS_DRIVE_D", cd().folder().c_str(), 1);
    ::setenv("DOS_DRIVE_A", floppy.c_str(), 1);
    for (auto _ : state) {
        auto opened = rawrite::openImage(image);
        auto checked = opened ? rawrite::checkImage(opened.value()) : rawrite::Result<std::string>(opened.failure());
        auto path = rawrite::resolveDrive('A');
        if (!opened || !checked || !path) {
            state.SkipWithError("the image could not be opened or checked");
            break;
        }
        auto target = rawrite::openTarget({.letter = 'A', .imageName = image, .noPrompt = true}, path.value(),
                                          opened.value());
        std::uint64_t written = 0;
        if (!target || rawrite::writeImage(opened.value(), target.value(), written) ||
            rawrite::verifyImage(opened.value(), target.value())) {
            state.SkipWithError("write or verify failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(floppyBytes));
}

void BM_writeVerifyChecked(benchmark::State& state) { writeFloppy(state, "D:\\images\\rescue.img", cd().floppy()); }
void BM_writeVerifyUnchecked(benchmark::State& state) {
    writeFloppy(state, "D:\\images\\rescue2.img", cd().floppy());
}
void BM_writeVerifyCheckedLoop(benchmark::State& state) {
    writeFloppy(state, "D:\\images\\rescue.img", loopFloppy().device());
}
void BM_writeVerifyUncheckedLoop(benchmark::State& state) {
    writeFloppy(state, "D:\\images\\rescue2.img", loopFloppy().device());
}

BENCHMARK(BM_indexFromFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_indexFromIso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_directoryOfSampleCdIso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_directoryOf100kFilesIso)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_writeVerifyUnchecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_writeVerifyChecked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_writeVerifyUncheckedLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_writeVerifyCheckedLoop)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the targets at the end.
class TimesKept : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printTarget(const TimesKept& kept, const char* what, const char* slow, const char* fast, double limit) {
    const auto a = kept.times.find(slow), b = kept.times.find(fast);
    if (a == kept.times.end() || b == kept.times.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("%s: %.2fx (target at most %.2fx) %s\n", what, ratio, limit, ratio <= limit ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesKept kept;
    benchmark::RunSpecifiedBenchmarks(&kept);
    printTarget(kept, "image index from the ISO against the folder", "BM_indexFromIso", "BM_indexFromFolder", 1.5);
    printTarget(kept, "write and verify to an image file with the checksum check against without",
                "BM_writeVerifyChecked", "BM_writeVerifyUnchecked", 1.2);
    printTarget(kept, "write and verify to a loop device with the checksum check against without",
                "BM_writeVerifyCheckedLoop", "BM_writeVerifyUncheckedLoop", 1.2);
    benchmark::Shutdown();
    return 0;
}
