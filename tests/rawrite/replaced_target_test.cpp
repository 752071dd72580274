// The writer removes a file it made when the write fails, and only that file:
// one that took its place at the same path meanwhile stays. The writer is
// held at the start of its write (its test hook, waiting for a release
// file), so the swap happens between its creating the target and its
// failing verification, whatever it told before (what vouched for the
// image, the check's progress).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The writer as a child; killed and reaped on any way out of the test.
class WriterChild {
public:
    WriterChild(std::vector<std::string> words, std::vector<std::string> env, int output) {
        auto argv = pointers(words);
        auto envp = pointers(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~WriterChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    WriterChild(const WriterChild&) = delete;
    WriterChild& operator=(const WriterChild&) = delete;

    bool started() const { return pid_ > 0; }

    // Its wait status once it has ended; nothing by the deadline. Its
    // pidfd becomes readable when it ends.
    std::optional<int> waitForEnd(Clock::time_point deadline) {
        const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        while (Clock::now() < deadline) {
            int status = 0;
            const pid_t got = ::waitpid(pid_, &status, WNOHANG);
            if (got == pid_) {
                pid_ = -1;
                if (ended >= 0) ::close(ended);
                return status;
            }
            if (got < 0 && errno != EINTR) break;
            pollfd p{ended, POLLIN, 0};
            ::poll(&p, 1, ended >= 0 ? millisecondsUntil(deadline) : 10);
        }
        if (ended >= 0) ::close(ended);
        return std::nullopt;
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& words) {
        std::vector<char*> result;
        for (auto& w : words) result.push_back(w.data());
        result.push_back(nullptr);
        return result;
    }
    pid_t pid_ = -1;
};

// The file in dir whose name starts with prefix.
std::optional<fs::path> fileStarting(const fs::path& dir, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(prefix)) return entry.path();
    return std::nullopt;
}

// The file the writer made in dir, its name starting with prefix, once it
// is there (inotify, so no polling of the file system); nothing at the
// deadline.
std::optional<fs::path> waitForFile(const fs::path& dir, const std::string& prefix, Clock::time_point deadline) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) return std::nullopt;
    ::inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO);
    auto found = fileStarting(dir, prefix);
    std::array<char, 4096> events{};
    while (!found && Clock::now() < deadline) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, millisecondsUntil(deadline)) > 0 && ::read(watch, events.data(), events.size()) < 0 &&
            errno != EAGAIN && errno != EINTR) {
            break;
        }
        found = fileStarting(dir, prefix);
    }
    ::close(watch);
    return found;
}

TEST(ReplacedTarget, FileThatTookTheMadeFilesPlaceIsNotRemoved) {
    testfixture::TempDir dir;
    const fs::path image = dir.path() / "image.img";
    const fs::path target = dir.path() / "a.img";
    writeFile(image, patternBytes(floppyBytes, 3));
    const fs::path release = dir.path() / "release";
    const int output = ::open((dir.path() / "output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(output, 0);

    WriterChild writer({TOLVANE_RAWRITE, "-f", image.string(), "-d", "A:", "-n"},
                       {"DOS_DRIVE_A=" + target.string(), "RAWRITE_TEST_CORRUPT_READBACK=0",
                        "RAWRITE_TEST_HOLD=write 0 " + release.string()},
                       output);
    ::close(output);
    ASSERT_TRUE(writer.started());

    // The writer has made its file (the temporary one that would replace
    // the target) and waits at the start of its write.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    const auto made = waitForFile(dir.path(), ".a.img.", deadline);
    ASSERT_TRUE(made.has_value()) << "the writer made no file";
    const fs::path other = dir.path() / "other.img";
    writeFile(other, "SOMEONE ELSE'S FILE\n");
    fs::rename(other, *made);

    // Let the writer go on to the end.
    writeFile(release, "");
    const auto status = writer.waitForEnd(deadline);
    ASSERT_TRUE(status.has_value()) << "the writer did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 8);  // the read-back differs
    ASSERT_TRUE(fs::exists(*made)) << "the writer removed a file it did not make";
    EXPECT_EQ(readFile(*made), "SOMEONE ELSE'S FILE\n");
    EXPECT_FALSE(fs::exists(target)) << "a failed write put a file in place";
}

}  // namespace
}  // namespace rawrite_test
