#pragma once
// The terminal the whole-program fuzz target drives the kit with: made once
// per fuzzing process and put back to its first state before each input.
// It takes the decoded input as a script of events, pauses and resizes, and
// tells the kit that more input waits while events follow one another, so
// that the screen is drawn where the input pauses, at a resize and after
// every sixteenth event in a row: every state can still be drawn (a pause
// marker draws it, the last one too), without a whole frame for every byte.
// Once the input has run out the program is told to quit, with no frame
// before, and what it draws on its way out is not drawn either.
#include <cstddef>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "kit/terminal/terminal.h"

namespace fuzzterm {

class FuzzTerminal final : public kit::Terminal {
public:
    static constexpr int eventsPerFrame = 16;

    void reset() {
        steps_.clear();
        next_ = 0;
        columns_ = 80;
        rows_ = deviceRows_ = 25;
        resizePending_ = false;
        nowMs_ = 0;
        sinceFrame_ = 0;
        quitting_ = false;
    }

    void event(const kit::Event& e) { steps_.push_back(Step{Step::Kind::Event, e, 0, 0}); }
    void wait(int ms) { steps_.push_back(Step{Step::Kind::Wait, {}, ms, 0}); }
    void resize(int columns, int rows) { steps_.push_back(Step{Step::Kind::Resize, {}, columns, rows}); }

    bool start() override { return true; }
    void stop() override {}
    int rows() const override { return rows_; }
    int measuredRows() const override { return deviceRows_; }
    int columns() const override { return columns_; }
    platform::Adapter adapter() const override { return platform::Adapter::VGA; }
    int videoMode() const override { return 3; }
    bool hasColour() const override { return true; }

    // What is drawn is a whole screen of the size the kit was told.
    void present(const kit::ScreenBuffer& screen) override {
        fuzzscratch::check(screen.width >= 0 && screen.height >= 0 &&
                           screen.cells.size() == static_cast<std::size_t>(screen.width) *
                                                      static_cast<std::size_t>(screen.height));
        sinceFrame_ = 0;
    }
    void invalidate() override {}
    // Once the script has run out only the request to quit follows, and
    // nothing before it needs drawing.
    bool inputPending() const override {
        if (quitting_ || next_ == steps_.size()) return true;
        return steps_[next_].kind == Step::Kind::Event && sinceFrame_ < eventsPerFrame;
    }

    kit::Event nextEvent(int) override {
        if (resizePending_) {
            resizePending_ = false;
            rows_ = deviceRows_;
            return kit::Event{kit::Event::Kind::Resize, 0, 0, 0};
        }
        if (next_ == steps_.size()) {
            quitting_ = true;
            return kit::Event{kit::Event::Kind::Quit, 0, 0, 0};
        }
        const Step s = steps_[next_++];
        switch (s.kind) {
        case Step::Kind::Wait: nowMs_ += s.a; return kit::Event{};
        case Step::Kind::Resize:
            columns_ = s.a;
            rows_ = deviceRows_ = s.b;
            return kit::Event{kit::Event::Kind::Resize, 0, 0, 0};
        case Step::Kind::Event: break;
        }
        ++sinceFrame_;
        return s.event;
    }
    long long monotonicMs() override { return nowMs_; }
    kit::TimeOfDay timeOfDay() override {
        const long long secs = (9 * 3600 + nowMs_ / 1000) % 86400;
        return kit::TimeOfDay{static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                              static_cast<int>(secs % 60)};
    }
    void leaveForShell() override {}
    void returnFromShell() override {}
    void handOverToChild() override {}
    void takeBackFromChild() override {}
    // As a terminal answers later: with a Resize at the next read.
    void setLines(int lines) override {
        if (deviceRows_ == lines) return;
        deviceRows_ = lines;
        resizePending_ = true;
    }
    void writeRaw(const std::string&) override {}

private:
    struct Step {
        enum class Kind { Event, Wait, Resize } kind;
        kit::Event event;
        int a, b;
    };
    // A list read from the front rather than a queue: it keeps its room
    // from one input to the next, so that an input makes no allocation that
    // outlives it (the leak check looks again at any input that does).
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int columns_ = 80, rows_ = 25, deviceRows_ = 25;
    bool resizePending_ = false;
    long long nowMs_ = 0;
    int sinceFrame_ = 0;
    bool quitting_ = false;
};

}  // namespace fuzzterm
