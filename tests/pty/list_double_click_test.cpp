// Two quick clicks are a double click only on the same cell: clicks on two
// lines of a driver list, in the same column, one right after the other,
// highlight the second line and leave the dialog open for OK.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty/program_run.h"

namespace termtest {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A press and its release as an SGR mouse report (1-based cells).
std::string sgrClick(int x, int y) {
    const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

struct ClickCase {
    const char* name;
    int secondLine;  // lines below the first click, same column
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ListClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ListClicks, OnTwoLinesAreNoDoubleClick) {
    ProgramRun run;
    auto& p = run.pty();
    writeFile(run.dir() / "cd/images/version", "1.00\n");
    writeFile(run.dir() / "cd/images/1.00/image.idx",
              "#\n0001; Adaptec; None; Acme CD\n0002; BusLogic; None; Acme CD\n0003; NCR; None; Acme CD\n"
              "0004; Qlogic; None; Acme CD\n0005; Tekram; None; Acme CD\n");
    ASSERT_TRUE(p.waitFor([&] { return run.completeDialog("Tolvane Information").has_value(); }, startMs))
        << run.dump();
    p.send(ptytest::xterm::enter);
    ASSERT_TRUE(p.waitForText("Floppy Drive:", stepMs)) << run.dump();
    p.send("a\td\r");
    ASSERT_TRUE(p.waitForText("Do you have a SCSI card?", stepMs)) << run.dump();
    p.send("y");
    ASSERT_TRUE(p.waitFor([&] { return run.completeDialog("Select Scsi Device").has_value() && p.contains("Tekram"); },
                          stepMs))
        << run.dump();
    const int fieldRow = p.find("Scsi Device:").second;
    const auto [x, first] = p.find("BusLogic");
    ASSERT_GT(first, fieldRow) << "the list stands below the edit box" << run.dump();
    const char* lines[] = {"BusLogic", "NCR", "Qlogic", "Tekram"};
    const int second = first + GetParam().secondLine;
    ASSERT_EQ(p.find(lines[GetParam().secondLine]).second, second) << run.dump();

    // Both clicks in one write: as quick as two clicks can be.
    p.send(sgrClick(x + 1, first) + sgrClick(x + 1, second));
    // Down moves on from the second line in a dialog still open; the edit
    // box follows the highlight.
    p.send(ptytest::xterm::down);
    const std::string next = lines[GetParam().secondLine + 1];
    EXPECT_TRUE(p.waitFor([&] { return p.row(fieldRow).find(next) != std::string::npos; }, stepMs))
        << "the dialog closed on the second click" << run.dump();
    EXPECT_TRUE(p.contains("Select Scsi Device")) << run.dump();
    EXPECT_FALSE(p.contains("Do you have an ethernet card?")) << run.dump();
    p.signal(SIGTERM);
    run.expectRestoredExit();
}

INSTANTIATE_TEST_SUITE_P(Lines, ListClicks,
                         ::testing::Values(ClickCase{"NextLine", 1}, ClickCase{"TwoLinesDown", 2}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace termtest
