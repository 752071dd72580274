// The progress line under the "Writing disk..." notice, from the report
// lines our writer sends: the check's percentage like the other phases',
// and what vouched for the image once the check knows, fitted to the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disks/writer_report.h"

namespace {

struct LineCase {
    const char* name;
    std::vector<std::string> reports;
    std::string shown;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

std::string bar(int full) { return std::string(static_cast<std::size_t>(full), '\xDB') + std::string(static_cast<std::size_t>(20 - full), '\xB0'); }

const std::vector<LineCase> lineCases{
    {"BeforeAnyReport", {}, bar(0) + "  Checking   0% "},
    {"CheckPercent", {"phase check", "percent 45"}, bar(9) + "  Checking  45% "},
    {"Vouched", {"phase check", "percent 99", "vouch checked against D:\\MD5SUMS"},
     "checked against D:\\MD5SUMS          "},
    {"NothingVouched", {"phase check", "vouch no checksum list names this image"},
     "no checksum list names this image   "},
    // Too wide: the list's path is cut in its middle, its name kept.
    {"LongListPath", {"phase check", "vouch checked against D:\\images\\1.00\\SHA256SUMS"},
     "checked against ...s\\1.00\\SHA256SUMS"},
    {"OneLongWord", {"phase check", "vouch " + std::string(50, 'x')}, "..." + std::string(33, 'x')},
    {"WritingAfterTheCheck", {"phase check", "vouch checked against D:\\MD5SUMS", "phase write", "percent 10"},
     bar(2) + "  Writing  10%  "},
    {"EmptyVouchIsNoReport", {"phase check", "percent 5", "vouch "}, bar(1) + "  Checking   5% "},
};

class WriterProgressLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WriterProgressLine, ShowsTheReports) {
    disks::WriterReport report;
    for (const std::string& line : GetParam().reports) report.take(line);
    const std::string shown = disks::progressLine(report);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(static_cast<int>(shown.size()), disks::progressLineWidth());
}

INSTANTIATE_TEST_SUITE_P(Reports, WriterProgressLine, ::testing::ValuesIn(lineCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
