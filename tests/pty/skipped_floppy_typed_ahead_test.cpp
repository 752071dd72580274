// Keys typed ahead at a "Not creating ..." box answer only that box: the
// next floppy's question waits for a key pressed once it is on the screen,
// so a quick second Enter never writes a floppy the user did not confirm.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

struct SkipCase {
    const char* name;
    const char* typedAhead;  // sent at the boot floppy's "Not creating" box, all at once
};

void PrintTo(const SkipCase& c, std::ostream* out) { *out << c.name; }

class SkippedFloppyTypedAhead : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkippedFloppyTypedAhead, AnswersNoQuestion) {
    const SkipCase& c = GetParam();
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path floppy = scratch.path() / "floppy.img";
    RunSettings settings;
    settings.program = folder.program().string();
    settings.extraEnv = {"DOS_DRIVE_A=" + floppy.string()};
    ProgramRun run(settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'));
    walkToBootQuestion(run);
    answer(run, "n", "Not creating boot disk image");
    ASSERT_TRUE(p.waitFor([&] { return windowWith(p, "Not creating boot disk image") && settled(p); }, stepMs))
        << run.dump();
    p.send(c.typedAhead);
    ASSERT_TRUE(p.waitForText("Please insert the 'Tolvane Root' disk", stepMs)) << run.dump();
    // The question takes the key pressed now: had a key typed before it
    // answered it, this No would land in the writing notice or its box.
    EXPECT_FALSE(p.contains("Writing disk...")) << run.dump();
    answer(run, "n", "Not creating root disk image");
    answer(run, ptytest::xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    answer(run, "n", "Not creating rescue disk image");
    answer(run, ptytest::xterm::enter, "The Tolvane Desktop Environment requires at least two");
    p.send(ptytest::xterm::enter);
    ASSERT_TRUE(p.waitFor([&] { return run.mainScreenComplete(); }, stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
    EXPECT_FALSE(fs::exists(floppy)) << "a floppy was written";
}

INSTANTIATE_TEST_SUITE_P(Keys, SkippedFloppyTypedAhead,
                         ::testing::Values(SkipCase{"TwoEnters", "\r\r"}, SkipCase{"EnterThenYes", "\ry"},
                                           SkipCase{"EnterThenSpace", "\r "}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
