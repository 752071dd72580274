// The notice's progress line reaches its end: with our writer held once a
// phase has reached 100 percent, the bar is full and the label says 100%.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

struct FullCase {
    const char* name;
    const char* phase;  // as the writer reports it
    const char* shown;  // as the notice shows it
};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.name; }

class FullProgressBar : public ::testing::TestWithParam<FullCase> {};

TEST_P(FullProgressBar, FillsAtTheEndOfAPhase) {
    const FullCase& c = GetParam();
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path release = scratch.path() / "release";
    RunSettings settings;
    settings.program = folder.program().string();
    settings.extraEnv = {"DOS_DRIVE_A=" + (scratch.path() / "floppy.img").string(),
                         std::string("RAWRITE_TEST_HOLD=") + c.phase + " 100 " + release.string()};
    ProgramRun run(settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'));
    walkToBootQuestion(run);
    p.send("y");
    std::optional<std::pair<std::string, int>> shown;
    const bool full = p.waitFor([&] { return (shown = progressShown(p)) && shown->first == c.shown && shown->second == 100; },
                                stepMs);
    EXPECT_TRUE(full) << "last shown: " << (shown ? shown->first + " " + std::to_string(shown->second) : "nothing")
                      << run.dump();
    if (full) {
        const auto [x, y] = p.find(std::string(c.shown) + " 100%");
        const std::string row = p.row(y);
        std::string bar;
        for (int i = 0; i < 20; ++i) bar += "\u2588";
        // Twenty full cells, no light shade, right before the label.
        EXPECT_NE(row.find(" " + bar + "  " + c.shown), std::string::npos) << "the bar is not full: " << row;
    }
    std::ofstream{release};
    ASSERT_TRUE(p.waitForText("Disk Created Successfully", stepMs)) << run.dump();
    finishRun(run);
}

INSTANTIATE_TEST_SUITE_P(Phases, FullProgressBar,
                         ::testing::Values(FullCase{"Write", "write", "Writing"},
                                           FullCase{"Verify", "verify", "Verifying"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
