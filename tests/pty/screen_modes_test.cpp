// Every mode the program sets when it takes the terminal is set back when
// it gives the terminal up: before a child program runs (on our screen or
// on the user's) and at its end. Judged on the bytes written, for xterm,
// whose description has them all.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <string_view>

#include "pty/writer_screen.h"

namespace {

using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

struct ModePair {
    const char* name;
    std::string_view on, off;
};

// xterm-256color's strings.
constexpr std::array<ModePair, 5> modes = {{
    {"keypad (smkx/rmkx)", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
    {"8-bit meta (smm/rmm)", "\x1b[?1034h", "\x1b[?1034l"},
    {"mouse reports", "\x1b[?1002h", "\x1b[?1002l"},
    {"hidden cursor (civis/cnorm)", "\x1b[?25l", "\x1b[?25h"},
    {"insert mode (smir/rmir)", "\x1b[4h", "\x1b[4l"},
}};

// Every mode set before the end of the bytes was undone after it was set.
void expectAllUndone(std::string_view bytes, std::string_view when) {
    for (const ModePair& m : modes) {
        const auto on = bytes.rfind(m.on);
        if (on == std::string_view::npos) continue;
        const auto off = bytes.rfind(m.off);
        EXPECT_TRUE(off != std::string_view::npos && off > on) << m.name << " left set " << when;
    }
}

// Set again once the program has the terminal back.
void expectSetAgain(std::string_view after, std::string_view when) {
    for (std::string_view on : {modes[0].on, modes[1].on})
        EXPECT_NE(after.find(on), std::string_view::npos) << testing::PrintToString(on) << " not set again " << when;
}

TEST(ScreenModes, AreUndoneAtTheEnd) {
    ProgramRun run;
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    // What the program sets at all: the test would pass on nothing otherwise.
    for (std::string_view on : {modes[0].on, modes[1].on, modes[2].on})
        ASSERT_NE(p.output().find(on), std::string::npos) << testing::PrintToString(on);
    ASSERT_NO_FATAL_FAILURE(termtest::exitWithAnswer(run, "y"));
    run.expectRestoredExit();
    expectAllUndone(p.output(), "at the end");
}

TEST(ScreenModes, AreUndoneForTheDosShellAndSetAgainAfterIt) {
    testfixture::TempDir shellDir;
    const std::string shell = shellDir.script("command.sh", "echo 'inside the DOS shell'");
    ProgramRun run(RunSettings{80, 25, {"COMSPEC=" + shell}});
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    ASSERT_NO_FATAL_FAILURE(termtest::chooseDosByMouse(run));
    ASSERT_TRUE(p.waitFor([&] { return p.output().find("inside the DOS shell") != std::string::npos &&
                                        p.altScreen() && run.mainScreenComplete(); },
                          stepMs))
        << run.dump();
    const std::string& out = p.output();
    const auto child = out.find("inside the DOS shell");
    expectAllUndone(std::string_view(out).substr(0, child), "for the DOS shell");
    expectSetAgain(std::string_view(out).substr(child), "after the DOS shell");
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

TEST(ScreenModes, AreUndoneForAToolOnOurScreenAndSetAgainAfterIt) {
    testfixture::TempDir scratch;
    const fs::path writer = scratch.path() / "writer";
    std::ofstream(writer) << "#!/bin/sh\necho 'the tool runs'\nexit 0\n";
    ProgramRun run(RunSettings{80, 25, {"DOS_DRIVE_A=" + (scratch.path() / "floppy.img").string()}});
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'), writer);
    walkToBootQuestion(run);
    answer(run, "y", "Disk Created Successfully");
    const std::string& out = p.output();
    const auto child = out.find("the tool runs");
    ASSERT_NE(child, std::string::npos) << run.dump();
    expectAllUndone(std::string_view(out).substr(0, child), "for the tool");
    expectSetAgain(std::string_view(out).substr(child), "after the tool");
    finishRun(run);
}

}  // namespace
