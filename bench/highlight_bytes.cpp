// What moving the highlight of a list box one line down writes to a real
// terminal (a pseudo-terminal of 80x25, xterm-256color, UTF-8), against the
// least a terminal needs for it (leastBytes below).
//   build/bench/bench_highlight_bytes
// Target: at most 1.1 times that least.
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "kit/terminal/cp437.h"
#include "kit/terminal/tty_terminal.h"
#include "kit/terminal/vga_colours.h"

namespace {

constexpr int width = 80, height = 25;
constexpr std::uint8_t desktop = 0x17, dialog = 0x70, list = 0x70, highlight = 0x1F;

// A dialog with a list box of ten driver lines, the highlight on line at.
kit::ScreenBuffer frameWithHighlightOn(int at) {
    kit::ScreenBuffer b;
    b.resize(width, height);
    for (auto& c : b.cells) c = kit::Cell{0xB0, desktop};
    for (int y = 3; y < 21; ++y)
        for (int x = 3; x < 77; ++x) b.at(x, y) = kit::Cell{' ', dialog};
    for (int row = 0; row < 10; ++row) {
        const std::string text = " Adaptec AHA-15" + std::to_string(40 + row) + " SCSI host adapter";
        const std::uint8_t attr = row == at ? highlight : list;
        for (int x = 5; x < 74; ++x) {
            const std::size_t i = static_cast<std::size_t>(x - 5);
            b.at(x, 6 + row) = kit::Cell{static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '), attr};
        }
    }
    return b;
}

std::size_t digits(int n) { return std::to_string(n).size(); }

// The least bytes, per run of changed cells: "\033[<row>;<col>H" to it,
// "\033[<n>m" for each colour that changes, then each stretch of equal
// cells as its characters, or, for blanks, erased in the background colour
// when that is shorter: "\033[K" to the end of the line, or "\033[<n>X" and
// "\033[<col>G" on to what follows.
std::size_t leastBytes(const kit::ScreenBuffer& from, const kit::ScreenBuffer& to) {
    std::size_t bytes = 0;
    int fg = -1, bg = -1;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            if (from.at(x, y) == to.at(x, y)) {
                ++x;
                continue;
            }
            bytes += 4 + digits(y + 1) + digits(x + 1);
            int end = x;
            while (end < width && !(from.at(end, y) == to.at(end, y))) ++end;
            while (x < end) {
                const kit::Cell c = to.at(x, y);
                int k = 1;
                while (x + k < end && to.at(x + k, y) == c) ++k;
                const int f = kit::vga::toAnsi(kit::vga::foreground(c.attr));
                const int g = kit::vga::toAnsi(kit::vga::background(c.attr));
                if (f != fg) bytes += 5;  // "\033[3Xm" or "\033[9Xm"
                if (g != bg) bytes += g < 8 ? 5 : 6;
                fg = f;
                bg = g;
                const std::size_t written = static_cast<std::size_t>(k) * kit::cp437::utf8(kit::cp437::toUnicode(c.ch)).size();
                std::size_t erased = written;
                if (c.ch == ' ') {
                    if (x + k == width) erased = 3;
                    else erased = 4 + digits(k) + (x + k < end ? 4 + digits(x + k + 1) : 0);
                }
                bytes += std::min(written, erased);
                x += k;
            }
        }
    }
    return bytes;
}

int changedCells(const kit::ScreenBuffer& from, const kit::ScreenBuffer& to) {
    int n = 0;
    for (std::size_t i = 0; i < from.cells.size(); ++i) n += from.cells[i] == to.cells[i] ? 0 : 1;
    return n;
}

// Everything the terminal got, read off the master side as it comes.
class Drain {
public:
    explicit Drain(int master) : master_(master), reader_([this] { run(); }) {}
    ~Drain() {
        stop_ = true;
        reader_.join();
    }
    std::size_t bytes() {
        std::lock_guard lock(mutex_);
        return total_;
    }
    // Until nothing more has come for a while.
    std::size_t settled() {
        std::size_t last = bytes();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::size_t now = bytes();
            if (now == last) return now;
            last = now;
        }
    }

private:
    void run() {
        char buffer[4096];
        while (!stop_) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            total_ += static_cast<std::size_t>(n);
        }
    }
    int master_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::size_t total_ = 0;
    std::thread reader_;
};

}  // namespace

int main() {
    int master = -1, slave = -1;
    winsize size{height, width, 0, 0};
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 2;
    }
    const int out = ::dup(STDOUT_FILENO);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    std::size_t moved = 0;
    int cells = 0;
    std::size_t least = 0;
    {
        Drain drain(master);
        kit::TtyTerminal term;
        if (!term.start()) return 2;
        const kit::ScreenBuffer before = frameWithHighlightOn(3), after = frameWithHighlightOn(4);
        term.present(before);
        const std::size_t start = drain.settled();
        term.present(after);
        moved = drain.settled() - start;
        cells = changedCells(before, after);
        least = leastBytes(before, after);
        term.stop();
        ::close(slave);
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        ::close(master);
    }
    FILE* report = ::fdopen(out, "w");
    std::fprintf(report, "highlight one line down: %d cells changed, %zu bytes written (%.2f a cell)\n", cells,
                 moved, static_cast<double>(moved) / cells);
    std::fprintf(report, "least a terminal needs: %zu bytes; written/least %.2f (target <= 1.1)\n", least,
                 static_cast<double>(moved) / static_cast<double>(least));
    std::fclose(report);
    return 0;
}
