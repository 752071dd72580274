// The writer removes a file it made when the write fails, and only that file:
// one that took its place at the same path meanwhile stays. The writer is
// held at its first progress line (its standard error is a pseudo-terminal
// whose buffer the test has filled), so the swap happens between the
// writer's creating the target and its failing verification.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal whose output nobody has read yet: the next write to its
// slave blocks until the master is read.
struct FullTerminal {
    int master = -1, slave = -1;
    FullTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        termios modes{};
        ::tcgetattr(slave, &modes);
        ::cfmakeraw(&modes);
        ::tcsetattr(slave, TCSANOW, &modes);
        fill();
    }
    // The terminal moves what was written on to its reading side a little
    // later, which makes room again: filled again while the test waits.
    void fill() const {
        const int flags = ::fcntl(slave, F_GETFL);
        ::fcntl(slave, F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (::write(slave, block.data(), block.size()) > 0) {
        }
        ::fcntl(slave, F_SETFL, flags);
    }
    ~FullTerminal() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    FullTerminal(const FullTerminal&) = delete;
    FullTerminal& operator=(const FullTerminal&) = delete;
};

TEST(ReplacedTarget, FileThatTookTheMadeFilesPlaceIsNotRemoved) {
    testfixture::TempDir dir;
    const fs::path image = dir.path() / "image.img";
    const fs::path target = dir.path() / "a.img";
    writeFile(image, patternBytes(floppyBytes, 3));
    FullTerminal tty;
    ASSERT_GE(tty.slave, 0);

    const std::string drive = "DOS_DRIVE_A=" + target.string();
    std::vector<std::string> words = {TOLVANE_RAWRITE, "-f", image.string(), "-d", "A:", "-n"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string corrupt = "RAWRITE_TEST_CORRUPT_READBACK=0";
    std::string driveVar = drive;
    std::vector<char*> envp = {driveVar.data(), corrupt.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, tty.slave, 1);
    posix_spawn_file_actions_adddup2(&actions, tty.slave, 2);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The writer has made its file and waits to say how far it got.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!fs::exists(target) && Clock::now() < deadline) {
        tty.fill();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(target)) << "the writer made no target";
    const fs::path other = dir.path() / "other.img";
    writeFile(other, "SOMEONE ELSE'S FILE\n");
    fs::rename(other, target);

    // Let the writer go on to the end.
    int status = 0;
    std::vector<char> sink(4096);
    while (Clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        pollfd p{tty.master, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            if (::read(tty.master, sink.data(), sink.size()) < 0 && errno != EINTR && errno != EAGAIN) break;
        }
    }
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the writer did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 8);  // the read-back differs
    ASSERT_TRUE(fs::exists(target)) << "the writer removed a file it did not make";
    EXPECT_EQ(readFile(target), "SOMEONE ELSE'S FILE\n");
}

}  // namespace
}  // namespace rawrite_test
