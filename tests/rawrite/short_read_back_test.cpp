// A target that becomes shorter between the write and the read-back (a
// medium pulled, a file cut by someone else) ends the verify at once with
// "it ends at byte N" and exit code 7; it never reads on and on at its end.
// The writer is held as the verify begins, the target cut, then let go.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The writer on a file target, held once the verify has begun, until the
// file "release" appears; stderr goes to the file "err".
class HeldAtVerify {
public:
    explicit HeldAtVerify(const testfixture::TempDir& dir) : dir_(dir) {
        writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 17));
        std::vector<std::string> words = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
        std::vector<std::string> env = {"DOS_DRIVE_A=" + dir.file("a.img"),
                                        "RAWRITE_TEST_HOLD=verify 0 " + dir.file("release")};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        started_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    HeldAtVerify(const HeldAtVerify&) = delete;
    HeldAtVerify& operator=(const HeldAtVerify&) = delete;
    ~HeldAtVerify() {
        if (started_ && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return started_; }
    // The file being verified: a file target is written under a temporary
    // name beside it and takes its own name only once it is verified.
    fs::path target() const {
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().filename().string().starts_with(".a.img.")) return entry.path();
        return dir_.path() / "a.img";
    }

    bool held() const {
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (dir_.read("err").find("held at verify") == std::string::npos) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Lets it go; its exit code, or -1 when it has not ended by the deadline
    // (then it is killed).
    int release() {
        dir_.write("release", "");
        const auto end = Clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    const testfixture::TempDir& dir_;
    pid_t pid_ = 0;
    bool started_ = false;
    bool reaped_ = false;
};

class ShortReadBack : public ::testing::TestWithParam<std::uintmax_t> {};

TEST_P(ShortReadBack, EndsWithWhereTheTargetEnds) {
    const std::uintmax_t cutTo = GetParam();
    testfixture::TempDir dir;
    HeldAtVerify writer(dir);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.held()) << dir.read("err");
    ASSERT_EQ(fs::file_size(writer.target()), floppyBytes) << "written whole before the verify";
    fs::resize_file(writer.target(), cutTo);
    const int exitCode = writer.release();
    ASSERT_NE(exitCode, -1) << "the verify did not end at the target's end";
    EXPECT_EQ(exitCode, 7) << dir.read("err");
    EXPECT_NE(dir.read("err").find("it ends at byte " + std::to_string(cutTo)), std::string::npos) << dir.read("err");
}

// Nothing left, within the first block, just past it, the last byte missing.
INSTANTIATE_TEST_SUITE_P(CutTo, ShortReadBack, ::testing::Values(0, 1000, 300000, floppyBytes - 1),
                         [](const auto& test) { return "Bytes" + std::to_string(test.param); });

}  // namespace
}  // namespace rawrite_test
