// The DOS shell in a real terminal: the user's own screen and normal modes
// while it runs, the program's screen back afterwards.
#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

struct ShellEnd {
    const char* name;
    const char* keys;      // what the user types in the shell
    const char* trace;     // what the shell wrote after that, if anything
};

void PrintTo(const ShellEnd& e, std::ostream* os) { *os << e.name; }

const ShellEnd shellEnds[] = {
    {"ALineEndsIt", "back\r", "shell read back"},
    // Ctrl+C is the shell's: it ends the shell, not the program.
    {"CtrlCEndsIt", "\x03", nullptr},
};

class DosShell : public testing::TestWithParam<ShellEnd> {};

TEST_P(DosShell, RunsOnTheUsersScreenInNormalModesAndComesBack) {
    TempDir shellDir;
    const std::string shell =
        shellDir.script("command.sh", "echo\necho 'inside the DOS shell'\nread answer\necho \"shell read $answer\"");
    ProgramRun run(RunSettings{80, 25, {"COMSPEC=" + shell}});
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();

    ASSERT_NO_FATAL_FAILURE(chooseDosByMouse(run));
    ASSERT_TRUE(p.waitForText("inside the DOS shell", stepMs)) << run.dump();
    EXPECT_FALSE(p.altScreen());
    EXPECT_TRUE(p.contains(userScreenLine)) << run.dump();
    EXPECT_TRUE(p.contains("To return to Tolvane Disk Utility, execute the DOS exit command.")) << run.dump();
    EXPECT_TRUE(p.cursorVisible());
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()))
        << "the shell got the program's modes: " << ptytest::describeModes(p.modesNow());

    // The shell reads a whole line, as only a terminal in its normal modes gives it.
    p.send(GetParam().keys);
    ASSERT_TRUE(p.waitFor([&] { return p.altScreen() && run.mainScreenComplete(); }, stepMs)) << run.dump();
    EXPECT_NE(p.row(0).find("Tolvane Disk Utility Version 1.0"), std::string::npos) << run.dump();
    EXPECT_FALSE(p.cursorVisible());

    ASSERT_NO_FATAL_FAILURE(exitWithAnswer(run, "y"));
    run.expectRestoredExit();
    if (GetParam().trace) {
        EXPECT_TRUE(p.contains(GetParam().trace)) << run.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, DosShell, testing::ValuesIn(shellEnds),
                         [](const testing::TestParamInfo<ShellEnd>& e) { return std::string(e.param.name); });

}  // namespace
}  // namespace termtest
