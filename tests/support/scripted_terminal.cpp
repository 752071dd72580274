/*
 * Replays a queue of steps as terminal input and keeps the last presented screen for tests to
 * read. The input methods append to the queue, and nextEvent takes steps off the front until one
 * yields an event. Time is virtual and moves only when a wait step is consumed. Screen queries
 * read the copy stored by present, so they show nothing drawn since.
 */
#include "support/scripted_terminal.h"

namespace kit {

ScriptedTerminal::ScriptedTerminal(int columns, int rows, platform::Adapter adapter, int videoMode,
                                   bool colour)
    : columns_(columns), rows_(rows), deviceRows_(rows), adapter_(adapter), videoMode_(videoMode),
      colour_(colour) {}

void ScriptedTerminal::key(int code) {
    Step s;
    s.event.kind = Event::Kind::Key;
    s.event.key = code;
    script_.push_back(std::move(s));
}

void ScriptedTerminal::keys(std::string_view text) {
    // Through unsigned char, since a plain char may be signed and would turn CP437 bytes above 127
    // into negative codes.
    for (char c : text) key(static_cast<unsigned char>(c));
}

void ScriptedTerminal::press(int x, int y) {
    Step s;
    s.event = Event{Event::Kind::MouseDown, 0, x, y};
    script_.push_back(std::move(s));
}
void ScriptedTerminal::release(int x, int y) {
    Step s;
    s.event = Event{Event::Kind::MouseUp, 0, x, y};
    script_.push_back(std::move(s));
}
void ScriptedTerminal::drag(int x, int y) {
    Step s;
    s.event = Event{Event::Kind::MouseDrag, 0, x, y};
    script_.push_back(std::move(s));
}
void ScriptedTerminal::click(int x, int y) {
    press(x, y);
    release(x, y);
}
void ScriptedTerminal::doubleClick(int x, int y) {
    // Yields down, up, double, up: the double event takes the place of the second press.
    click(x, y);
    Step s;
    s.event = Event{Event::Kind::MouseDouble, 0, x, y};
    script_.push_back(std::move(s));
    release(x, y);
}
void ScriptedTerminal::send(const Event& e) {
    Step s;
    s.event = e;
    script_.push_back(std::move(s));
}
void ScriptedTerminal::resizeTo(int columns, int rows) {
    Step s;
    s.event.kind = Event::Kind::Resize;
    s.resizeColumns = columns;
    s.resizeRows = rows;
    script_.push_back(std::move(s));
}
void ScriptedTerminal::quit() {
    Step s;
    s.event.kind = Event::Kind::Quit;
    script_.push_back(std::move(s));
}
void ScriptedTerminal::wait(int ms) {
    Step s;
    s.waitMs = ms;
    script_.push_back(std::move(s));
}
void ScriptedTerminal::then(std::function<void()> action) {
    Step s;
    s.action = std::move(action);
    script_.push_back(std::move(s));
}
void ScriptedTerminal::setTime(int hour, int minute, int second) {
    // Takes effect at once rather than as a queued step. Elapsed time is subtracted because
    // timeOfDay adds it back: with 5000 ms gone, 10:00:00 stores 35995, which reads as 36000.
    clockBaseSeconds_ = hour * 3600LL + minute * 60LL + second - nowMs_ / 1000;
}

bool ScriptedTerminal::start() {
    started_ = true;
    stopped_ = false;
    invalid_ = true;
    return true;
}

void ScriptedTerminal::stop() { stopped_ = true; }

void ScriptedTerminal::present(const ScreenBuffer& screen) {
    ++presents_;
    int changed = 0;
    // A size change counts every cell as changed, which also keeps the comparison below from
    // indexing an old buffer of another size.
    if (invalid_ || shown_.width != screen.width || shown_.height != screen.height) {
        changed = static_cast<int>(screen.cells.size());
    } else {
        for (std::size_t i = 0; i < screen.cells.size(); ++i)
            if (!(screen.cells[i] == shown_.cells[i])) ++changed;
    }
    changedLast_ = changed;
    shown_ = screen;
    invalid_ = false;
}

Event ScriptedTerminal::nextEvent(int timeoutMs) {
    lastTimeout_ = timeoutMs;
    // A resize caused by setLines goes ahead of the script and consumes no step; only here does
    // rows() catch up with the device.
    if (resizePending_) {
        resizePending_ = false;
        rows_ = deviceRows_;
        return Event{Event::Kind::Resize, 0, 0, 0};
    }
    while (!script_.empty()) {
        Step s = std::move(script_.front());
        // Removed before its action runs, so an action may queue further steps, which land at the
        // end of the script.
        script_.pop_front();
        if (s.action) {
            s.action();
            continue;
        }
        if (s.waitMs > 0) {
            // The full scripted wait passes, whatever timeoutMs was asked for.
            nowMs_ += s.waitMs;
            return Event{};
        }
        if (s.event.kind == Event::Kind::Resize) {
            columns_ = s.resizeColumns;
            rows_ = deviceRows_ = s.resizeRows;
        }
        return s.event;
    }
    exhausted_ = true;
    return Event{Event::Kind::Quit, 0, 0, 0};
}

TimeOfDay ScriptedTerminal::timeOfDay() {
    // Wraps at midnight: 23:59:59 plus two seconds is 86401, which becomes 1, or 00:00:01. The
    // second modulus keeps a negative sum in range.
    const long long secs = ((clockBaseSeconds_ + nowMs_ / 1000) % 86400 + 86400) % 86400;
    return TimeOfDay{static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                     static_cast<int>(secs % 60)};
}

void ScriptedTerminal::leaveForShell() { ++shellVisits_; }
void ScriptedTerminal::returnFromShell() { invalid_ = true; }
void ScriptedTerminal::handOverToChild() { ++childRuns_; }
void ScriptedTerminal::takeBackFromChild() { invalid_ = true; }

void ScriptedTerminal::setLines(int lines) {
    // Recorded even when the line count stays the same, though no resize follows then.
    lineSwitches_.push_back(lines);
    if (deviceRows_ == lines) return;
    deviceRows_ = lines;
    resizePending_ = true;
}

std::string ScriptedTerminal::line(int y) const {
    std::string s;
    if (y < 0 || y >= shown_.height) return s;
    for (int x = 0; x < shown_.width; ++x) s.push_back(static_cast<char>(shown_.at(x, y).ch));
    return s;
}

std::string ScriptedTerminal::text() const {
    std::string s;
    for (int y = 0; y < shown_.height; ++y) {
        if (y) s.push_back('\n');
        s += line(y);
    }
    return s;
}

bool ScriptedTerminal::contains(std::string_view s) const { return find(s).first >= 0; }

std::pair<int, int> ScriptedTerminal::find(std::string_view s) const {
    for (int y = 0; y < shown_.height; ++y) {
        // Rows are searched one at a time, so text running over a row's end is not found.
        const auto x = line(y).find(s);
        if (x != std::string::npos) return {static_cast<int>(x), y};
    }
    return {-1, -1};
}

std::uint8_t ScriptedTerminal::attrAt(int x, int y) const {
    // Outside the screen the answer is 0, the same as for a cell that holds 0.
    if (x < 0 || y < 0 || x >= shown_.width || y >= shown_.height) return 0;
    return shown_.at(x, y).attr;
}

std::uint8_t ScriptedTerminal::charAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= shown_.width || y >= shown_.height) return 0;
    return shown_.at(x, y).ch;
}

}  // namespace kit
