#pragma once
// A terminal for tests: a script of keys, mouse events, clock steps and
// actions, a virtual clock, and the presented screen readable as text and
// attributes.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/terminal/terminal.h"

namespace kit {

class ScriptedTerminal : public Terminal {
public:
    // Terminal sizes go columns before rows, as terminals say them (80x25).
    explicit ScriptedTerminal(int columns = 80, int rows = 25,
                              platform::Adapter adapter = platform::Adapter::VGA,
                              int videoMode = 3, bool colour = true);

    // ---- The script, consumed in order each time the kit waits for input.
    void key(int code);
    void keys(std::string_view text);   // each character as its key code
    void click(int x, int y);            // press and release
    void doubleClick(int x, int y);
    void press(int x, int y);
    void drag(int x, int y);
    void release(int x, int y);
    void resizeTo(int columns, int rows);
    // Any key or mouse event as the terminal would report it.
    void send(const Event& e);
    void quit();                         // as if SIGTERM arrived
    void wait(int ms);                   // the virtual clock moves on; the kit sees a time-out
    // Runs when the script reaches it; the screen is what was last presented.
    void then(std::function<void()> action);
    void setTime(int hour, int minute, int second = 0);

    // True once the kit asked for input after the script ran out (it is then
    // given Quit events, so a run always ends).
    bool scriptExhausted() const { return exhausted_; }
    std::size_t pendingSteps() const { return script_.size(); }

    // ---- The screen as last presented.
    std::string line(int y) const;                 // CP437 bytes of one row
    std::string text() const;                      // all rows, '\n' between
    bool contains(std::string_view s) const;
    // Top-left cell of the first occurrence, or {-1, -1}.
    std::pair<int, int> find(std::string_view s) const;
    std::uint8_t attrAt(int x, int y) const;
    std::uint8_t charAt(int x, int y) const;
    const ScreenBuffer& presented() const { return shown_; }

    // ---- What the kit asked of the terminal.
    const std::vector<int>& lineSwitches() const { return lineSwitches_; }
    int presentCount() const { return presents_; }
    // How long the kit was ready to wait at its last call for input (-1: for ever).
    int lastTimeoutMs() const { return lastTimeout_; }
    int changedCellsLastPresent() const { return changedLast_; }
    int shellVisits() const { return shellVisits_; }
    int childRuns() const { return childRuns_; }
    std::string rawWritten() const { return raw_; }
    bool started() const { return started_; }
    bool stopped() const { return stopped_; }

    // ---- Terminal
    bool start() override;
    void stop() override;
    int rows() const override { return rows_; }
    int measuredRows() const override { return deviceRows_; }
    int columns() const override { return columns_; }
    platform::Adapter adapter() const override { return adapter_; }
    int videoMode() const override { return videoMode_; }
    bool hasColour() const override { return colour_; }
    void present(const ScreenBuffer& screen) override;
    void invalidate() override { invalid_ = true; }
    Event nextEvent(int timeoutMs) override;
    long long monotonicMs() override { return nowMs_; }
    TimeOfDay timeOfDay() override;
    void leaveForShell() override;
    void returnFromShell() override;
    void handOverToChild() override;
    void takeBackFromChild() override;
    void setLines(int lines) override;
    void writeRaw(const std::string& text) override { raw_ += text; }

    struct Step {
        Event event;
        int waitMs = 0;
        std::function<void()> action;
        int resizeColumns = 0, resizeRows = 0;
    };

private:
    std::deque<Step> script_;
    int columns_, rows_;
    // Like a real terminal, a switch of lines changes the device at once and
    // reaches the kit's rows() only with the Resize event that follows it.
    int deviceRows_;
    bool resizePending_ = false;
    platform::Adapter adapter_;
    int videoMode_;
    bool colour_;
    ScreenBuffer shown_;
    bool invalid_ = true;
    long long nowMs_ = 0;
    long long clockBaseSeconds_ = 9 * 3600;
    std::vector<int> lineSwitches_;
    int lastTimeout_ = 0;
    int presents_ = 0, changedLast_ = 0, shellVisits_ = 0, childRuns_ = 0;
    std::string raw_;
    bool exhausted_ = false, started_ = false, stopped_ = false;
};

}  // namespace kit
