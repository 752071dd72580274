// Every way out gives the user's terminal back as it was: exit status 0, the
// primary screen with its old contents, cursor on, the same terminal modes.
#include <signal.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

struct WayOut {
    const char* name;
    std::function<void(ProgramRun&)> take;
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

const WayOut waysOut[] = {
    {"AltXThenLowerY", [](ProgramRun& run) { exitWithAnswer(run, "y"); }},
    {"AltXThenUpperY", [](ProgramRun& run) { exitWithAnswer(run, "Y"); }},
    {"AltXThenEnterOnYes", [](ProgramRun& run) { exitWithAnswer(run, "\r"); }},
    {"AltF4", [](ProgramRun& run) { run.pty().send(ptytest::xterm::altF4); }},
    {"SigTerm", [](ProgramRun& run) { run.pty().signal(SIGTERM); }},
    {"SigHup", [](ProgramRun& run) { run.pty().signal(SIGHUP); }},
    {"SigInt", [](ProgramRun& run) { run.pty().signal(SIGINT); }},
};

class ProgramEnd : public testing::TestWithParam<WayOut> {};

TEST_P(ProgramEnd, GivesTheTerminalBack) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    GetParam().take(run);
    if (HasFatalFailure()) return;
    run.expectRestoredExit();
}

INSTANTIATE_TEST_SUITE_P(WaysOut, ProgramEnd, testing::ValuesIn(waysOut),
                         [](const testing::TestParamInfo<WayOut>& param) { return std::string(param.param.name); });

TEST(ProgramEnd, NoToTheExitQuestionKeepsTheProgramRunning) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    exitWithAnswer(run, "n");
    ASSERT_TRUE(p.waitForNoText("Exit Tolvane Disk Utility?", stepMs)) << run.dump();
    EXPECT_FALSE(p.exited());
    EXPECT_TRUE(p.altScreen());
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

TEST(ProgramEnd, SigTermWhileADialogIsOpenStillEndsCleanly) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();  // past the Make Disks introduction
    run.pty().send(ptytest::xterm::alt('x'));
    ASSERT_TRUE(run.pty().waitForText("Exit Tolvane Disk Utility?", stepMs)) << run.dump();
    run.pty().signal(SIGTERM);
    run.expectRestoredExit();
}

// The terminal window closed under the program: it still ends normally.
TEST(ProgramEnd, AHangUpOfTheTerminalEndsTheProgramWithStatusZero) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.hangUp();
    ASSERT_TRUE(p.waitForExit(stepMs)) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(p.waitStatus())) << "ended by signal " << WTERMSIG(p.waitStatus());
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 0);
}

// A crash must not leave the user in a dead alternate screen with raw keys.
TEST(ProgramEnd, ACrashSignalRestoresTheTerminalAndStillKillsTheProgram) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.signal(SIGSEGV);
    ASSERT_TRUE(p.waitForExit(stepMs)) << run.dump();
    ASSERT_TRUE(WIFSIGNALED(p.waitStatus()));
    EXPECT_EQ(WTERMSIG(p.waitStatus()), SIGSEGV);
    run.expectTerminalRestored();
}

}  // namespace
}  // namespace termtest
