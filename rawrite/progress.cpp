#include "rawrite/progress.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "rawrite/report.h"

namespace rawrite {
namespace {

using platform::report::Phase;

struct PhaseName {
    std::string_view shown;
    Phase reported;
};
constexpr std::array phaseNames{PhaseName{"Checking", Phase::check}, PhaseName{"Writing", Phase::write},
                                 PhaseName{"Verifying", Phase::verify}, PhaseName{"Comparing", Phase::checkFloppy}};

std::optional<Phase> reportedPhase(std::string_view shown) {
    for (const auto& p : phaseNames)
        if (p.shown == shown) return p.reported;
    return std::nullopt;
}

std::string_view reportedName(std::string_view shown) {
    const auto phase = reportedPhase(shown);
    return phase ? platform::report::nameOf(*phase) : shown;
}

// Test hook, deliberately left out of -h: RAWRITE_TEST_HOLD="PHASE N PATH"
// holds the run once the phase (write, verify) has reached N percent, until
// a file appears at PATH, so that the tests can act on a writer part way
// through (a signal, keys typed ahead) without depending on its speed.
struct Hold {
    std::string phase;
    int percent = 0;
    std::string release;
};

std::optional<Hold> holdWanted() {
    const char* value = std::getenv("RAWRITE_TEST_HOLD");
    if (value == nullptr) return std::nullopt;
    std::istringstream words{value};
    Hold hold;
    if (!(words >> hold.phase >> hold.percent >> hold.release)) return std::nullopt;
    return hold;
}

void holdIfWanted(std::string_view phase, int percent) {
    static const std::optional<Hold> hold = holdWanted();
    static bool held = false;
    if (!hold || held || hold->phase != phase || percent < hold->percent) return;
    held = true;
    std::fprintf(stderr, "held at %.*s %d%%\n", static_cast<int>(phase.size()), phase.data(), percent);
    std::fflush(stderr);
    while (::access(hold->release.c_str(), F_OK) != 0) ::usleep(10000);
}

// Whether the progress line has a terminal to go to: stderr stays what it
// was at start for the whole run, so its every phase asks once.
bool stderrIsTerminal() {
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    return terminal;
}

}  // namespace

Progress::Progress(std::string_view phase, std::uint64_t total)
    : phase_(phase),
      total_(total),
      reporting_(report::active()),
      onTerminal_(!reporting_ && stderrIsTerminal()) {
    if (const auto reported = reportedPhase(phase_); reporting_ && reported) report::phase(*reported);
    update(0);
}

Progress::~Progress() {
    if (onTerminal_ && shown_ >= 0) std::fputs("\r                    \r", stderr);
}

void Progress::update(std::uint64_t done) {
    if (total_ == 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == shown_) return;
    shown_ = percent;
    if (!reporting_ && !onTerminal_) {
        holdIfWanted(reportedName(phase_), percent);
        return;
    }
    if (reporting_) {
        report::percent(percent);
    } else {
        std::fprintf(stderr, "\r%.*s: %3d%%", static_cast<int>(phase_.size()), phase_.data(), percent);
        std::fflush(stderr);
    }
    holdIfWanted(reportedName(phase_), percent);
}

}  // namespace rawrite
