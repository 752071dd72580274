// Any bytes a terminal may send, through the key and mouse decoding into the
// whole program on the scripted terminal: keys, clicks, drags (with any
// coordinates a report can carry) and, between them, resizes and the clock
// moving on. Nothing may crash, hang or leak.
//
// What does not depend on the input is made once per fuzzing process: the
// program's folder and drives, and the terminal, which is put back to its
// first state before each input; the program itself runs from its start
// each time, so an input does what it does whatever ran before it.
//
// The input is terminal bytes, with two bytes that no UTF-8 text holds as
// markers for what is not terminal input:
//   0xF8 c r   the terminal becomes c columns by r lines (0..255 each)
//   0xF9 t     t x 10 ms pass with no input (the escape delay ends)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_entry.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_terminal.h"
#include "kit/kit.h"
#include "kit/runtime.h"
#include "kit/terminal/input_decoder.h"

namespace {

constexpr std::uint8_t resizeMarker = 0xF8;
constexpr std::uint8_t waitMarker = 0xF9;
// What a run is given at most, so that each stays short.
constexpr std::size_t maxEvents = 2000;

// One private folder per fuzzing process: the program's own folder, the
// folder it runs in, and the drives, all empty, so no tool and no shell can
// be started.
struct FuzzDir {
    fuzzscratch::ScratchDir folder{"tolvane-fuzz-term", {'A', 'C', 'D'}};
    fuzzscratch::WorkingFolder working{folder.path()};
    const std::string self = folder.file("tolvane-disk-utility");
    // The program's name as each run gets it, written afresh before each.
    std::string argv0 = self;
    FuzzDir() {
        ::setenv("COMSPEC", "", 1);
        kit::overrideProgramPath(self);
    }
};

class Feeder {
public:
    // events: the decoded events' list, kept by the caller from one input
    // to the next so that its room is not made again for each.
    Feeder(fuzzterm::FuzzTerminal& term, std::vector<kit::Event>& events) : term_(term), events_(events) {
        events_.clear();
    }

    void bytes(std::string_view b) {
        decoder_.feed(b, events_);
        take();
    }
    void pause(int ms) {
        decoder_.flush(events_);
        take();
        nowMs_ += ms;
        term_.wait(ms);
    }
    void resize(int columns, int rows) { term_.resize(columns, rows); }
    // A sequence begun at the end is taken as it stands; the program is
    // then told to quit, with no pause of its own before.
    void end() {
        decoder_.flush(events_);
        take();
    }
    bool full() const { return count_ >= maxEvents; }

private:
    // The decoded events go to the terminal's script; their list is kept
    // for the next bytes.
    void take() {
        for (const kit::Event& e : events_) {
            if (full()) break;
            term_.event(clicks_.classify(e, nowMs_));
            ++count_;
        }
        events_.clear();
    }

    fuzzterm::FuzzTerminal& term_;
    kit::terminput::InputDecoder decoder_;
    kit::terminput::ClickTimer clicks_;
    std::vector<kit::Event>& events_;
    long long nowMs_ = 0;
    std::size_t count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDir dir;
    static fuzzterm::FuzzTerminal term;
    static std::vector<kit::Event> events;
    term.reset();
    Feeder feed(term, events);
    std::size_t start = 0;
    const auto text = [&](std::size_t from, std::size_t to) {
        if (to > from) feed.bytes(std::string_view(reinterpret_cast<const char*>(data) + from, to - from));
    };
    for (std::size_t i = 0; i < size && !feed.full(); ++i) {
        if (data[i] == resizeMarker && i + 2 < size) {
            text(start, i);
            feed.resize(data[i + 1], data[i + 2]);
            i += 2;
            start = i + 1;
        } else if (data[i] == waitMarker && i + 1 < size) {
            text(start, i);
            feed.pause(data[i + 1] * 10);
            i += 1;
            start = i + 1;
        }
    }
    if (!feed.full()) text(start, size);
    feed.end();

    const auto inFolder = dir.working.during();
    kit::useTerminal(&term);
    dir.argv0.assign(dir.self);
    char* argv[] = {dir.argv0.data(), nullptr};
    app::tolvaneMain(1, argv);
    kit::endKit();
    kit::useTerminal(nullptr);
    return 0;
}
