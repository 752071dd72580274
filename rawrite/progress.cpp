#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace rawrite {

Progress::Progress(std::string_view phase, std::uint64_t total)
    : phase_(phase), total_(total), enabled_(::isatty(STDERR_FILENO) == 1) {
    update(0);
}

Progress::~Progress() {
    if (enabled_ && shown_ >= 0) std::fputs("\r                    \r", stderr);
}

void Progress::update(std::uint64_t done) {
    if (!enabled_ || total_ == 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == shown_) return;
    shown_ = percent;
    std::fprintf(stderr, "\r%.*s: %3d%%", static_cast<int>(phase_.size()), phase_.data(), percent);
    std::fflush(stderr);
}

}  // namespace rawrite
