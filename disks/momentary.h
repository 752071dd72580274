#pragma once
#include "kit/kit.h"

namespace disks {

// A notice on the screen while the work below it goes on; it closes when it
// goes out of scope, or earlier with close().
class Momentary {
public:
    explicit Momentary(const char* text) : window_(ShowMomentary(text)) {}
    Momentary(const Momentary&) = delete;
    Momentary& operator=(const Momentary&) = delete;
    ~Momentary() { close(); }
    WINDOW window() const { return window_; }
    void close() {
        if (window_) SendMsg(window_, CLOSE_WINDOW, 0, 0);
        window_ = nullptr;
    }

private:
    WINDOW window_;
};

}  // namespace disks
