// Ctrl+C on the program's screen asks the run to end as SIGINT does: the
// program closes as Alt+F4 closes it, whatever is open, and a floppy being
// written by our own writer is ended first, its partial file removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

constexpr std::string_view ctrlC = "\x03";

TEST(CtrlC, OnTheMainScreenEndsTheProgram) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    run.pty().send(ctrlC);
    run.expectRestoredExit();
}

TEST(CtrlC, InADialogEndsTheProgramWithoutTheExitQuestion) {
    ProgramRun run;
    auto& p = run.pty();
    ASSERT_TRUE(p.waitForText("Welcome to the Tolvane", termtest::startMs)) << run.dump();
    p.send(ctrlC);
    run.expectRestoredExit();
    EXPECT_EQ(p.output().find("Exit Tolvane Disk Utility?"), std::string::npos);
}

TEST(CtrlC, InAnOpenMenuEndsTheProgram) {
    ProgramRun run;
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    p.send(ptytest::xterm::alt('f'));
    ASSERT_TRUE(p.waitForText("Make Disks, Run Fips or Defrag. Go to DOS", stepMs)) << run.dump();
    p.send(ctrlC);
    run.expectRestoredExit();
}

TEST(CtrlC, DuringAWriteEndsTheWriterFirstAndRemovesItsFile) {
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path floppy = scratch.path() / "floppy.img";
    const fs::path never = scratch.path() / "never";
    RunSettings settings;
    settings.program = folder.program().string();
    settings.extraEnv.push_back("DOS_DRIVE_A=" + floppy.string());
    // The writer holds once it has written a block, until a file that never comes.
    settings.extraEnv.push_back("RAWRITE_TEST_HOLD=write 1 " + never.string());
    ProgramRun run(settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'));

    walkToBootQuestion(run);
    p.send("y");
    ASSERT_TRUE(p.waitFor([&] { return progressShown(p).has_value(); }, stepMs)) << run.dump();
    std::vector<pid_t> writers;
    ASSERT_TRUE(waitUntil(p, [&] { return writersFileIn(scratch.path(), "floppy.img") && !(writers = childrenOf(p.pid())).empty(); }))
        << run.dump();
    ASSERT_EQ(writers.size(), 1u);

    p.send(ctrlC);
    run.expectRestoredExit();
    EXPECT_FALSE(running(writers[0])) << "the writer still runs";
    EXPECT_FALSE(writersFileIn(scratch.path(), "floppy.img")) << "the writer's partial file stayed";
    EXPECT_EQ(p.output().find("Disk NOT created successfully"), std::string::npos) << run.dump();
}

}  // namespace
