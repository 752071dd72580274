// Without a terminal on standard input or output the program cannot show its
// screen: it says so in one line on standard error and ends with status 3.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "fixture/temp_dir.h"

extern char** environ;

namespace {

struct NoTerminalCase {
    const char* name;
    bool inputFromNull;  // else standard input is a pipe's read end
    const char* lineNames;
};

class NoTerminal : public ::testing::TestWithParam<NoTerminalCase> {};

TEST_P(NoTerminal, SaysSoInOneLineAndEndsWithThree) {
    testfixture::TempDir dir;
    const std::string out = dir.file("out");
    const std::string err = dir.file("err");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (GetParam().inputFromNull) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // No controlling terminal either, so nothing can be opened behind our back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char arg0[] = TOLVANE_BINARY;
    char* argv[] = {arg0, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, TOLVANE_BINARY, &actions, &attr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(dir.read("out"), "");
    const std::string line = dir.read("err");
    EXPECT_NE(line.find("needs a terminal"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().lineNames), std::string::npos) << line;
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "more than one line: " << line;
}

// Standard output is a file in every case, so standard input decides the
// line only where it is the one that is no terminal.
INSTANTIATE_TEST_SUITE_P(Cases, NoTerminal,
                         ::testing::Values(NoTerminalCase{"InputFromDevNull", true, "standard input"},
                                           NoTerminalCase{"InputFromPipe", false, "standard input"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
