// Screen lines around the DOS shell on a terminal that honours the request
// for another number of lines: with 43 lines in the configuration file, the
// shell gets the 25 lines of the start and the program its 43 lines back.
#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

// The leading 30 bytes of a configuration record with its defaults and 43
// screen lines; the rest of the record keeps its defaults.
std::string configWith43Lines() {
    std::string b("Version 15\0", 11);
    b += '\0';                                   // colorScheme
    const int words[] = {0, 1, 4, 1, 1, 1, 1, 1, 43};  // snowy .. screenLines
    for (int w : words) {
        b += static_cast<char>(w & 0xFF);
        b += static_cast<char>(w >> 8);
    }
    return b;
}

std::string linesRequest(int lines, int columns) {
    return "\x1b[8;" + std::to_string(lines) + ";" + std::to_string(columns) + "t";
}

// Acts as a terminal that takes the window-size request: once the program
// asked for these lines, the pseudo-terminal gets them.
bool takeLinesRequest(ptytest::PtySession& p, int lines) {
    const std::string request = linesRequest(lines, 80);
    if (!p.waitFor([&] { return p.output().find(request) != std::string::npos; }, stepMs)) return false;
    p.clearOutput();
    p.resize(80, lines);
    return true;
}

TEST(DosShellLines, ShellIn25LinesAndThe43LinesBackAfterIt) {
    TempDir shellDir;
    const std::string shell = shellDir.script("command.sh", "echo\necho \"inside the DOS shell at $(stty size)\"\nread answer");
    RunSettings settings{80, 25, {"COMSPEC=" + shell}};
    settings.files = {{"Tolvane Disk Utility.cfg", configWith43Lines()}};
    ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(takeLinesRequest(p, 43)) << "no switch to 43 lines at the start" << run.dump();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    ASSERT_TRUE(p.waitFor([&] { return run.mainScreenComplete(); }, stepMs)) << run.dump();
    EXPECT_NE(p.row(42).find("F1=Help"), std::string::npos) << run.dump();

    p.clearOutput();
    ASSERT_NO_FATAL_FAILURE(chooseDosByMouse(run));
    ASSERT_TRUE(takeLinesRequest(p, 25)) << "the shell did not get 25 lines" << run.dump();
    ASSERT_TRUE(p.waitForText("inside the DOS shell", stepMs)) << run.dump();

    p.send("\r");  // the shell ends
    ASSERT_TRUE(takeLinesRequest(p, 43)) << "43 lines not asked for again after the shell" << run.dump();
    ASSERT_TRUE(p.waitFor([&] { return p.altScreen() && run.mainScreenComplete(); }, stepMs)) << run.dump();
    EXPECT_NE(p.row(42).find("F1=Help"), std::string::npos) << run.dump();

    ASSERT_NO_FATAL_FAILURE(exitWithAnswer(run, "y"));
    ASSERT_TRUE(takeLinesRequest(p, 25)) << "the lines of the start not given back" << run.dump();
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
