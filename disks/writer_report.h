#pragma once
// What our own writer tells while it runs (its report lines, read through
// platform/report_channel.h), and how the Make Disks run shows it: the
// progress line under the "Writing disk..." notice and the reason under
// "Disk NOT created successfully".
#include <string>
#include <string_view>
#include <vector>

#include "platform/report_channel.h"

namespace disks {

struct WriterReport {
    platform::report::Phase phase = platform::report::Phase::check;
    int percent = 0;
    bool ended = false;
    bool verified = false;  // the end line says the floppy holds the image
    std::string reason;     // the end line's reason, empty before it
    std::string vouch;      // what vouched for the image, once the check knows

    // Takes one report line; false when it is none (then nothing changed).
    bool take(std::string_view line);
};

// The bar and the phase: "██████░░░░...  Writing  45%", always the same width.
// Once the check knows what vouched for the image, the check's line says
// that instead ("checked against D:\MD5SUMS"), shortened in the middle of
// its last word when it is wider.
inline constexpr int progressBarCells = 20;
std::string progressLine(const WriterReport& report);
// The width of every progress line.
int progressLineWidth();

// The text cut into lines of at most width characters at blanks (a word
// longer than a line is cut), at most maxLines of them; a text that does not
// fit ends in "...".
std::vector<std::string> wrapText(std::string_view text, int width, int maxLines);

}  // namespace disks
