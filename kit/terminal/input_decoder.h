#pragma once
// The bytes a terminal sends, turned into kit events: characters, the
// escape sequences of xterm, the VT220 family, rxvt, tmux/screen and the
// Linux console (with their Shift, Alt and Ctrl forms), and mouse reports.
// A complete CSI or SS3 sequence that means no key is swallowed, never typed.
// Pure: no terminal, no clock; the caller says when the escape delay is over.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/terminal/terminal.h"

namespace kit::terminput {

class InputDecoder {
public:
    explicit InputDecoder(bool utf8 = true) : utf8_(utf8) {}

    // Sequences the terminal's own description lists, tried before the
    // built-in forms. Only sequences that start with Esc are kept.
    void addSequence(std::string_view bytes, int key);

    // Appends the events that the bytes complete.
    void feed(std::string_view bytes, std::vector<Event>& out);
    // Nothing more came within the escape delay: a lone Esc is the Esc key,
    // Esc and a character is Alt, a cut-off sequence is dropped.
    void flush(std::vector<Event>& out);
    // Bytes wait for the rest of a sequence (the caller then waits the
    // escape delay before flush). Skipping the rest of an overlong sequence
    // is waiting too, so that the delay ends it before a key is taken for its
    // final byte.
    bool waiting() const { return !buffer_.empty() || skipping_; }
    // What waits is more than a lone Esc (or Esc Esc): a sequence begun
    // (Esc [, Esc O), a sequence of the terminal's description, or a
    // character's first bytes; only its own bytes can follow.
    bool sequenceBegun() const;

private:
    // Each returns how many bytes of s it used; 0 when s may be the start
    // of something longer (never when final).
    std::size_t decodeOne(std::string_view s, bool final, std::vector<Event>& out);
    std::size_t escape(std::string_view s, bool final, std::vector<Event>& out);
    // A listed sequence at the start of s: its length and key; 0 when s may
    // still become one; npos when none is.
    std::size_t known(std::string_view s, bool final, int& key) const;

    bool utf8_;
    bool skipping_ = false;   // inside a sequence too long to keep
    std::string buffer_;
    std::vector<std::pair<std::string, int>> sequences_;
};

// Every event that these bytes make when nothing more follows them.
std::vector<Event> decodeAll(std::string_view bytes, bool utf8 = true);

// Presses turn into double clicks: a second press on the same cell within
// 400 ms.
class ClickTimer {
public:
    Event classify(Event e, long long nowMs);

private:
    long long lastPressMs_ = 0;
    bool havePress_ = false;
    int lastX_ = -1, lastY_ = -1;
};

}  // namespace kit::terminput
