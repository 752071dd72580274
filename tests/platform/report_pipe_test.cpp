// A reporting program's pipe after its end: what it wrote arrives, and a
// process it left behind holding the pipe does not hold the caller, whether
// the program ended by itself or was ended for a signal that came for us.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/temp_dir.h"

namespace {

using testfixture::TempDir;

// The wake descriptor the host gives while a case runs (a FIFO the writer
// writes once its helper holds the pipe).
int wakeFd = -1;

// Wakes on the FIFO and asks the run to end at once.
struct EndingHost final : platform::ChildRunHost {
    int signalFd() const override { return wakeFd; }
    bool answerWhileRunning() const override { return false; }
};

// What a run gave: its status, then each report line.
struct Outcome {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs the script as our writer in a forked helper that leads a process
// group of its own, and waits for its outcome at most deadlineMs: nothing
// when the run hung. The helper, the script and what it left behind are
// killed with the group on the way out.
std::optional<Outcome> runReporting(const std::string& script, const std::string& fifo, int deadlineMs) {
    int fds[2];
    // Close-on-exec: the outcome's pipe must not be held by the script's helper.
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::setpgid(0, 0);
        ::close(fds[0]);
        const EndingHost ending;
        if (!fifo.empty()) wakeFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const platform::ChildRunHost& host = fifo.empty() ? platform::noChildRunHost() : ending;
        std::string told;
        const std::string_view args[] = {"T:\\RAWRITE.EXE", "-f", "D:\\rescue.img", "-d", "A:", "-n"};
        const auto end = platform::runReportingProgram(platform::ProgramChoice{script, true}, args,
                                                       [&](std::string_view line) { told += std::string(line) + "\n"; }, host);
        told = std::to_string(end.status) + "\n" + told;
        const bool ok = ::write(fds[1], told.data(), told.size()) == static_cast<ssize_t>(told.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    if (helper < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    ::setpgid(helper, helper);
    std::string text;
    bool ended = false;
    for (;;) {
        pollfd ready{fds[0], POLLIN, 0};
        if (::poll(&ready, 1, deadlineMs) != 1) break;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!ended) ::kill(-helper, SIGKILL);
    ::waitpid(helper, nullptr, 0);
    if (!ended || text.empty()) return std::nullopt;
    Outcome out;
    std::size_t start = 0;
    for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        out.lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    out.status = std::stoi(out.lines.front());
    out.lines.erase(out.lines.begin());
    return out;
}

struct HolderCase {
    const char* name;
    const char* body;  // after the helper is started; @WAKE@ brings a signal for us
    bool wake;
    int status;
    std::vector<std::string> lines;
};

void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

class ReportPipeHolders : public ::testing::TestWithParam<HolderCase> {
protected:
    TempDir dir;
};

TEST_P(ReportPipeHolders, DoNotHoldTheCaller) {
    const HolderCase& c = GetParam();
    const std::string pidFile = dir.file("holder.pid");
    const std::string fifo = c.wake ? dir.file("wake") : std::string();
    if (c.wake) {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    }
    // The helper inherits the report descriptor, as a background job does.
    std::string body = c.body;
    if (const auto at = body.find("@WAKE@"); at != std::string::npos) body.replace(at, 6, "printf x > '" + fifo + "'");
    const std::string script = dir.script("writer", "sleep 1000 &\necho $! > '" + pidFile + "'\n" + body);
    const auto out = runReporting(script, fifo, 10000);
    if (const auto pid = testfixture::readFile(pidFile); pid && !pid->empty()) ::kill(std::stoi(*pid), SIGKILL);
    ASSERT_TRUE(out.has_value()) << "the run was held by the process holding its pipe";
    EXPECT_EQ(out->status, c.status);
    EXPECT_EQ(out->lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    HolderCases, ReportPipeHolders,
    ::testing::Values(
        HolderCase{"EndsByItself",
                   "printf 'phase write\\npercent 50\\nend 0 wrote and verified 4 bytes to A:\\n' >&3\nexit 0\n",
                   false, 0, {"phase write", "percent 50", "end 0 wrote and verified 4 bytes to A:"}},
        HolderCase{"LastLineWithoutLineFeed", "printf 'phase write\\nend 6 cannot write' >&3\nexit 6\n", false, 6,
                   {"phase write", "end 6 cannot write"}},
        HolderCase{"EndedForASignal", "printf 'phase write\\n' >&3\n@WAKE@\nwhile :; do sleep 0.01; done\n", true, 0x200,
                   {"phase write"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
