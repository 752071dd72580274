// Without a terminal the program cannot start its screen: it ends at once
// with status 0 and writes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "fixture/temp_dir.h"

extern char** environ;

TEST(NoTerminal, EndsSilentlyWithStatusZero) {
    testfixture::TempDir dir;
    const std::string out = dir.file("out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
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
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.read("out"), "");
}
