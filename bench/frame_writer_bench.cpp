// The bytes of a frame put together for xterm-256color, in the time they
// take: a whole 80x25 dialog screen, a list's highlight moved one line, and
// a frame whose every third cell changed (a move before nearly each one);
// and the reading of the description's sequences.
// The frames are written to /dev/null, one write each, as the terminal
// writes them; the results go to the standard error.
//   build/bench/bench_frame_writer
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "kit/terminal/frame_writer.h"
#include "kit/terminal/terminfo.h"

namespace {

constexpr int width = 80, height = 25;
constexpr std::uint8_t desktop = 0x17, dialog = 0x70, highlight = 0x1F, title = 0x74;

kit::ScreenBuffer dialogScreen(int highlightOn) {
    kit::ScreenBuffer b;
    b.resize(width, height);
    for (auto& c : b.cells) c = kit::Cell{0xB0, desktop};
    for (int y = 3; y < 21; ++y)
        for (int x = 3; x < 77; ++x) b.at(x, y) = kit::Cell{' ', dialog};
    for (int x = 3; x < 77; ++x) b.at(x, 3) = kit::Cell{0xC4, title};
    for (int row = 0; row < 10; ++row) {
        const std::string text = " Adaptec AHA-15" + std::to_string(40 + row) + " SCSI host adapter";
        const std::uint8_t attr = row == highlightOn ? highlight : dialog;
        for (int x = 5; x < 74; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - 5);
            b.at(x, 6 + row) = kit::Cell{static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), attr};
        }
    }
    return b;
}

kit::ScreenBuffer everyThirdChanged(const kit::ScreenBuffer& from) {
    kit::ScreenBuffer b = from;
    for (std::size_t i = 0; i < b.cells.size(); i += 3) b.cells[i] = kit::Cell{'x', static_cast<std::uint8_t>(i & 0x7F)};
    return b;
}

kit::FrameWriter& writer() {
    static kit::FrameWriter w = [] {
        kit::FrameWriter made;
        if (const std::string failed = kit::terminfo::load("xterm-256color", STDERR_FILENO); !failed.empty()) {
            std::fprintf(stderr, "xterm-256color: %s\n", failed.c_str());
            std::exit(2);
        }
        made.load(true, false, 256);
        made.setSize(height, width);
        return made;
    }();
    return w;
}

void drawEach(benchmark::State& state, const kit::ScreenBuffer& from, const kit::ScreenBuffer& to, bool full) {
    kit::FrameWriter& w = writer();
    std::size_t bytes = 0;
    for (auto _ : state) {
        w.forget();
        w.frame(from.cells, to, width, height, full);
        w.moveTo(0, 0);
        w.flush();
        ++bytes;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(bytes));
}

void BM_wholeScreen(benchmark::State& state) {
    const kit::ScreenBuffer screen = dialogScreen(0);
    drawEach(state, screen, screen, true);
}

void BM_highlightMove(benchmark::State& state) {
    drawEach(state, dialogScreen(0), dialogScreen(1), false);
}

void BM_everyThirdCell(benchmark::State& state) {
    const kit::ScreenBuffer screen = dialogScreen(0);
    drawEach(state, screen, everyThirdChanged(screen), false);
}

// Reading the description's sequences, as at start-up and each resize.
void BM_load(benchmark::State& state) {
    kit::FrameWriter& w = writer();
    for (auto _ : state) w.load(true, false, 256);
}

BENCHMARK(BM_load)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_wholeScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_highlightMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_everyThirdCell)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The frames go to /dev/null on the standard output; the figures to the
    // standard error.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) return 2;
    ::close(null);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
