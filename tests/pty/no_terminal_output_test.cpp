// Standard input a terminal, standard output not (the program piped into a
// pager, or into a file): one line on standard error, status 3, and the
// terminal as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pty/program_run.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(NoTerminalOutput, SaysItNeedsATerminalAndEndsWithThree) {
    termtest::RunSettings settings;
    settings.shellPrefix = "exec >output.txt 2>errors.txt; ";
    termtest::ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(p.waitForExit(termtest::startMs)) << run.dump();
    ASSERT_TRUE(WIFEXITED(p.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 3);
    const std::string errors = readAll(run.dir() / "errors.txt");
    EXPECT_NE(errors.find("needs a terminal: standard output is not a terminal"), std::string::npos) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
    // Nothing but the shell's own line went to the output, nothing to the terminal.
    EXPECT_EQ(readAll(run.dir() / "output.txt"), termtest::userScreenLine + "\n");
    EXPECT_FALSE(p.altScreen());
    EXPECT_EQ(p.output(), "");
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()));
}

}  // namespace
