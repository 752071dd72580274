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

// Linux sets no COMSPEC: the DOS shell is the user's own shell, else /bin/sh,
// and its prompt starts on the line below the program's line.
struct LoginShell {
    const char* name;
    bool userShell;        // SHELL names a script of the test's, else SHELL is unset
    const char* prompt;    // what the shell writes first, at the start of a line
};
void PrintTo(const LoginShell& c, std::ostream* os) { *os << c.name; }

class DosShellWithoutComspec : public testing::TestWithParam<LoginShell> {};

TEST_P(DosShellWithoutComspec, RunsTheUsersShellWithItsPromptOnALineOfItsOwn) {
    const LoginShell c = GetParam();
    TempDir shellDir;
    RunSettings settings;
    if (c.userShell)
        settings.extraEnv = {"SHELL=" + shellDir.script("login.sh", "printf 'login shell> '\nread answer\necho \"shell read $answer\"")};
    else
        settings.extraEnv = {"PS1=sh prompt> "};
    ProgramRun run(settings);
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();

    ASSERT_NO_FATAL_FAILURE(chooseDosByMouse(run));
    const std::string line = "To return to Tolvane Disk Utility, execute the DOS exit command.";
    ASSERT_TRUE(p.waitFor([&] { return p.contains(line) && p.contains(c.prompt); }, stepMs)) << run.dump();
    const auto [lineX, lineY] = p.find(line);
    const auto [promptX, promptY] = p.find(c.prompt);
    EXPECT_EQ(lineX, 0) << run.dump();
    EXPECT_EQ(promptX, 0) << "the prompt does not start its own line" << run.dump();
    EXPECT_EQ(promptY, lineY + 1) << run.dump();

    p.send(c.userShell ? "back\r" : "exit\r");
    ASSERT_TRUE(p.waitFor([&] { return p.altScreen() && run.mainScreenComplete(); }, stepMs)) << run.dump();
    ASSERT_NO_FATAL_FAILURE(exitWithAnswer(run, "y"));
    run.expectRestoredExit();
    if (c.userShell) {
        EXPECT_TRUE(p.contains("shell read back")) << run.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Shells, DosShellWithoutComspec,
                         testing::Values(LoginShell{"TheUsersShell", true, "login shell> "},
                                         LoginShell{"BinShWithoutShell", false, "sh prompt> "}),
                         [](const testing::TestParamInfo<LoginShell>& e) { return std::string(e.param.name); });

}  // namespace
}  // namespace termtest
