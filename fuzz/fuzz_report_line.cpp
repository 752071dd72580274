// Any bytes as the writer's report pipe, cut into lines as the reader cuts
// them: the parser never crashes, never reads past a line, and what it
// takes, put as the writer puts it, reads back as the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scratch.h"
#include "platform/report_channel.h"

using fuzzscratch::check;
namespace report = platform::report;

namespace {

bool within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// The line as the writer would send what was read; empty for a signal's
// end, which only its handler puts.
std::string written(const report::Line& line) {
    switch (line.kind) {
    case report::Kind::phase: return report::phaseLine(line.phase);
    case report::Kind::percent: return report::percentLine(line.percent);
    case report::Kind::vouch: return report::vouchLine(line.text);
    case report::Kind::end: return line.signal.empty() ? report::endLine(line.code, line.text) : std::string{};
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view pipe(reinterpret_cast<const char*>(data), size);
    while (!pipe.empty()) {
        const auto end = pipe.find('\n');
        // A copy of exactly the line's size, so the sanitizer sees any read past it.
        const std::string line{pipe.substr(0, end)};
        if (const auto read = report::parse(line)) {
            check(within(read->text, line) && within(read->signal, line));
            check(read->percent >= 0 && read->percent <= report::lastPercent);
            check(read->signal.empty() == (read->code >= 0) || read->kind != report::Kind::end);
            if (const std::string again = written(*read); !again.empty()) {
                const auto reread = report::parse(again);
                check(reread.has_value());
                check(reread->kind == read->kind && reread->phase == read->phase &&
                      reread->percent == read->percent && reread->code == read->code);
                // The writer blanks control characters; nothing else changes.
                check(reread->text.size() == read->text.size());
                for (std::size_t i = 0; i < read->text.size(); ++i) {
                    const auto c = static_cast<unsigned char>(read->text[i]);
                    check(reread->text[i] == (c < 0x20 || c == 0x7F ? ' ' : read->text[i]));
                }
            }
        }
        if (end == std::string_view::npos) break;
        pipe.remove_prefix(end + 1);
    }
    return 0;
}
