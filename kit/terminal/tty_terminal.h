#pragma once
// The terminal backend for real terminals, driven through its terminfo
// description and termios: the alternate screen, raw keys decoded to the
// kit's key codes, the mouse, colours, and the terminal given back on every
// way out.
#include <memory>

#include "kit/terminal/terminal.h"

namespace kit {

class TtyTerminal : public Terminal {
public:
    TtyTerminal();
    ~TtyTerminal() override;
    TtyTerminal(const TtyTerminal&) = delete;
    TtyTerminal& operator=(const TtyTerminal&) = delete;

    bool start() override;
    std::string startFailure() const override;
    void stop() override;

    int rows() const override;
    int measuredRows() const override;
    int columns() const override;
    platform::Adapter adapter() const override { return platform::Adapter::VGA; }
    int videoMode() const override;
    bool hasColour() const override;

    void present(const ScreenBuffer& screen) override;
    void invalidate() override;

    // A second press on the same cell within 400 ms arrives as MouseDouble
    // in place of MouseDown.
    Event nextEvent(int timeoutMs) override;
    long long monotonicMs() override;
    TimeOfDay timeOfDay() override;

    void leaveForShell() override;
    void returnFromShell() override;
    void handOverToChild() override;
    void takeBackFromChild() override;
    int signalFd() const override;
    bool endRequested() const override;
    void dropTypedAhead() override;

    void setLines(int lines) override;
    void writeRaw(const std::string& text) override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The terminal the kit opens when the program chose none.
std::unique_ptr<Terminal> makeTtyTerminal();

}  // namespace kit
