#pragma once
// How far a phase is. With a report channel (report.h) the phase and each
// new percentage go to it; otherwise "Writing: 37%" goes to stderr, only when
// stderr is a terminal: piped or logged output gets no carriage-return litter.
#include <cstdint>
#include <string_view>

namespace rawrite {

class Progress {
public:
    Progress(std::string_view phase, std::uint64_t total);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress();  // clears the line again

    void update(std::uint64_t done);

private:
    std::string_view phase_;
    std::uint64_t total_;
    int shown_ = -1;
    bool reporting_;
    bool onTerminal_;
};

}  // namespace rawrite
