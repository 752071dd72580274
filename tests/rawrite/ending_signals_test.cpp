// A writer ended by a signal part way removes the file it made, says so (on
// standard error, or as its report's end line), and ends by that signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;

// A writer held once it has written part of the image into a file it made.
class HeldWriter {
public:
    // Writes the image and starts the writer on it with -n, so no prompt holds it up. It doesn't
    // wait: a test checks started(), then held(), and then calls endWith(). With withReports the
    // writer also gets a report descriptor.
    HeldWriter(const testfixture::TempDir& dir, bool withReports) : dir_(dir) {
        writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 7));
        std::vector<std::string> words = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
        // This is the child's whole environment. Nothing is inherited from the test, so settings
        // of the machine can't change the run.
        std::vector<std::string> env = {"DOS_DRIVE_A=" + target().string(),
                                        "RAWRITE_TEST_HOLD=write 1 " + dir.file("never")};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (withReports) {
            posix_spawn_file_actions_addopen(&actions, 5, dir.file("reports").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
            // The number must match the descriptor opened just above. The entry must also be added
            // before envp is filled, since envp points into these strings and a growing vector may
            // move them.
            env.push_back("TOLVANE_REPORT_FD=5");
        }
        // The test's own signal mask and ignored signals are not the writer's.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setsigmask(&attr, &none);
        // The two signal sets take effect only with these flags; without them posix_spawn ignores
        // both.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // posix_spawn returns an error number, not -1, and pid_ is meaningful only when that is 0.
        started_ = ::posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    // A copy would kill and reap the same process a second time.
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;
    // A failed ASSERT leaves the test before endWith, and the held writer would then outlive it.
    // Once reaped, the process number may belong to another process, so it must not be signalled
    // again.
    ~HeldWriter() {
        if (started_ && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    fs::path target() const { return dir_.path() / "a.img"; }

    // The files the writer made: its temporary file while it writes, the
    // target once it is complete.
    std::vector<fs::path> madeFiles() const {
        std::vector<fs::path> made;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            // Matching both names means a leftover is found whether the writer stopped before or
            // after giving the file its final name.
            if (name == "a.img" || name.starts_with(".a.img.")) made.push_back(entry.path());
        }
        return made;
    }

    // Waits until the writer says it is held, up to a deadline.
    bool held() const {
        // The steady clock keeps the deadline right when the system time is changed. A writer that
        // dies early isn't noticed here, so that case takes the full 30 seconds to fail.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dir_.read("err").find("held at write") == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Sends the signal and returns the raw wait status, to be read with the W macros. Call it
    // once, on a started writer: the wait has no deadline and blocks until the writer ends.
    int endWith(int sig) {
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

    bool started() const { return started_; }

private:
    // A reference, so the folder must be declared before the writer in a test and outlive it.
    const testfixture::TempDir& dir_;
    pid_t pid_ = 0;
    bool started_ = false;
    bool reaped_ = false;
};

struct SignalCase {
    int sig;
    const char* name;
};

// The name serves twice, as the test's name and as the text expected in the message. SIGIO is
// listed as POLL because on Linux SIGIO and SIGPOLL are one number. SIGKILL and SIGSTOP can't be
// handled by a process and have no place here.
const std::vector<SignalCase> signalCases{
    {SIGHUP, "HUP"},   {SIGINT, "INT"},       {SIGQUIT, "QUIT"},   {SIGTERM, "TERM"},
    {SIGPIPE, "PIPE"}, {SIGALRM, "ALRM"},     {SIGUSR1, "USR1"},   {SIGUSR2, "USR2"},
    {SIGXCPU, "XCPU"}, {SIGVTALRM, "VTALRM"}, {SIGPROF, "PROF"},   {SIGSEGV, "SEGV"},
    {SIGABRT, "ABRT"}, {SIGSYS, "SYS"},       {SIGIO, "POLL"},      {SIGPWR, "PWR"},
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class EndingSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, RemovesTheFileItMadeAndEndsByTheSignal) {
    const SignalCase& c = GetParam();
    testfixture::TempDir dir;
    HeldWriter writer(dir, false);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.held()) << dir.read("err");
    // Without this check the test for an empty list below would also pass for a writer that had
    // not made a file yet.
    ASSERT_EQ(writer.madeFiles().size(), 1u) << "the writer made no file";
    const int status = writer.endWith(c.sig);
    // The writer must die by the signal itself; a normal exit with a code such as 128 + 15 fails
    // here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    EXPECT_TRUE(writer.madeFiles().empty()) << "the partial file stayed: " << writer.madeFiles().front();
    EXPECT_NE(dir.read("err").find(std::string("ended by signal ") + c.name + "; the file it made was removed"),
              std::string::npos)
        << dir.read("err");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::ValuesIn(signalCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(EndingSignalReport, TheEndLineSaysWhichSignalAndWhatBecameOfTheFile) {
    testfixture::TempDir dir;
    HeldWriter writer(dir, true);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.held()) << dir.read("err");
    writer.endWith(SIGTERM);
    const std::string reports = dir.read("reports");
    // rfind with position 0 can match only at the start, so this asks whether the report begins
    // with these lines.
    EXPECT_EQ(reports.rfind("phase check\npercent 0\nvouch no checksum list names this image\npercent 100\n"
                            "phase write\npercent 0\n",
                            0),
              0u)
        << reports;
    // The newline in front ties the match to the start of a line.
    EXPECT_NE(reports.find("\nend TERM ended by signal TERM; the file it made was removed\n"), std::string::npos)
        << reports;
    EXPECT_EQ(reports.back(), '\n');
    EXPECT_EQ(dir.read("err").find("ended by signal"), std::string::npos) << "told twice: " << dir.read("err");
}

}  // namespace
}  // namespace rawrite_test
