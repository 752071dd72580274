// Program runs: DOS status words, the child's argv and environment, the
// command line, on small shell scripts in a temporary directory.
#include "platform/process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"

namespace {

using testfixture::ScopedEnv;
using testfixture::TempDir;

// Runs a program found on drive T, which the fixture points at its directory.
class ProgramRuns : public ::testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        return dir.write(name, "#!/bin/sh\n" + body + "\n", mode);
    }
    static int run(std::string_view program, std::vector<std::string_view> more = {},
                   const platform::ChildRunHost& host = platform::noChildRunHost()) {
        std::vector<std::string_view> args{program};
        args.insert(args.end(), more.begin(), more.end());
        return platform::runProgram(program, args, host);
    }
    std::vector<std::string> lines(const std::string& file) const {
        std::vector<std::string> out;
        const auto text = testfixture::readFile(file);
        if (!text) return out;
        std::size_t start = 0;
        while (start < text->size()) {
            const auto end = text->find('\n', start);
            out.push_back(text->substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    TempDir dir;
    ScopedEnv drive{"DOS_DRIVE_T", dir.path()};
};

struct StatusCase {
    const char* name;
    const char* body;  // the script; empty: no script at all
    mode_t mode;
    int status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusWords : public ProgramRuns, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusWords, FromHowTheChildEnded) {
    const StatusCase& c = GetParam();
    if (*c.body) script("tool.exe", c.body, c.mode);
    EXPECT_EQ(run("T:\\TOOL.EXE"), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    StatusCases, StatusWords,
    ::testing::Values(StatusCase{"ExitZero", "exit 0", 0755, 0},
                      StatusCase{"ExitThree", "exit 3", 0755, 3},
                      StatusCase{"ExitCodeLowByteOnly", "exit 255", 0755, 255},
                      StatusCase{"KilledBySigint", "kill -INT $$\nexit 9", 0755, 0x100},
                      StatusCase{"KilledBySigterm", "kill -TERM $$\nexit 9", 0755, 0x200},
                      StatusCase{"KilledBySigkill", "kill -KILL $$\nexit 9", 0755, 0x200},
                      StatusCase{"MissingFile", "", 0755, -1},
                      StatusCase{"NoExecutePermission", "exit 0", 0644, -1}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Children that stop ---------------------------------------------------------
// The run happens in a forked helper that leads a process group of its own
// beside ours. That group has a parent outside it in the same session, so it
// is not orphaned and the kernel lets SIGTSTP stop the child (in an orphaned
// group it would drop the signal and the case would prove nothing).
std::optional<int> runInOwnGroup(const std::string& program, int deadlineMs) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::setpgid(0, 0);
        ::close(fds[0]);
        const std::string_view args[] = {program};
        const int status = platform::runProgram(program, args);
        const bool told = ::write(fds[1], &status, sizeof status) == static_cast<ssize_t>(sizeof status);
        ::_exit(told ? 0 : 1);
    }
    ::close(fds[1]);
    if (helper < 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    ::setpgid(helper, helper);
    std::optional<int> result;
    pollfd ready{fds[0], POLLIN, 0};
    int status = 0;
    if (::poll(&ready, 1, deadlineMs) == 1 && ::read(fds[0], &status, sizeof status) == sizeof status)
        result = status;
    if (!result) ::kill(-helper, SIGKILL);  // the helper and the child it hangs on
    ::waitpid(helper, nullptr, 0);
    ::close(fds[0]);
    return result;
}

struct StopCase {
    const char* name;
    const char* body;
    int status;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedChildren : public ProgramRuns, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedChildren, AreContinuedAndWaitedFor) {
    const StopCase& c = GetParam();
    script("tool.exe", c.body);
    const auto status = runInOwnGroup("T:\\TOOL.EXE", 20000);
    ASSERT_TRUE(status.has_value()) << "the wait hung on a stopped child";
    EXPECT_EQ(*status, c.status);
}

// In the last three another process stops the child, then continues, kills
// or interrupts it while it waits for that process.
INSTANTIATE_TEST_SUITE_P(
    StopCases, StoppedChildren,
    ::testing::Values(StopCase{"StoppedBySigtstp", "kill -TSTP $$\nexit 4", 4},
                      StopCase{"StoppedBySigstop", "kill -STOP $$\nexit 4", 4},
                      StopCase{"StoppedAgainAndAgain", "kill -STOP $$\nkill -TSTP $$\nkill -STOP $$\nexit 6", 6},
                      StopCase{"ContinuedByAnother", "sh -c 'kill -STOP $1; kill -CONT $1' _ $$ &\nwait\nexit 5", 5},
                      StopCase{"KilledWhileStopped", "sh -c 'kill -STOP $1; kill -KILL $1' _ $$ &\nwait\nexit 5", 0x200},
                      StopCase{"InterruptedWhileStopped", "sh -c 'kill -STOP $1; kill -INT $1' _ $$ &\nwait\nexit 5", 0x100}),
    [](const auto& test) { return std::string(test.param.name); });

// A child that stops itself again each time it is continued keeps stopping
// until someone ends it; the wait must not continue it as fast as the two
// processes can go (100% CPU for nothing) but slow down to a pace that still
// lets an interrupt reach it. Counted over two seconds: a few dozen stops at
// most, where continuing at once gives thousands.
TEST_F(ProgramRuns, ChildThatStopsItselfForEverIsNotSpunOn) {
    const std::string stops = dir.file("stops");
    script("tool.exe", "while :; do echo >> '" + stops + "'; kill -STOP $$; done");
    const auto status = runInOwnGroup("T:\\TOOL.EXE", 2000);
    EXPECT_FALSE(status.has_value()) << "the child never ends by itself";
    std::FILE* f = std::fopen(stops.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int lines = 0;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) lines += c == '\n';
    std::fclose(f);
    EXPECT_GE(lines, 2) << "the child was not continued";
    EXPECT_LT(lines, 60) << "the wait continued the child " << lines << " times";
}

TEST_F(ProgramRuns, CannotStart) {
    dir.makeDir("folder.exe");
    dir.write("garbage.exe", std::string("\x01\x02\x03\x04 not a program\n"), 0755);
    ScopedEnv unmapped("DOS_DRIVE_Q", std::nullopt);
    EXPECT_EQ(run("T:\\folder.exe"), -1);    // a directory
    EXPECT_EQ(run("T:\\garbage.exe"), -1);   // exec refuses it
    EXPECT_EQ(run("Q:\\tool.exe"), -1);      // no such drive
    EXPECT_EQ(run("tool.exe"), -1);          // no PATH search, not in the cwd
}

TEST_F(ProgramRuns, CommandLineLongerThanDosAllowsIsRefused) {
    script("tool.exe", "exit 0");
    const std::string longest(platform::dosCommandLineMax, 'x');
    const std::string tooLong(platform::dosCommandLineMax + 1, 'x');
    EXPECT_EQ(run("T:\\tool.exe", {longest}), 0);
    EXPECT_EQ(run("T:\\tool.exe", {tooLong}), -1);
    // The blanks of the join count too.
    const std::string half(62, 'y');
    EXPECT_EQ(run("T:\\tool.exe", {half, half}), 0);        // 125
    EXPECT_EQ(run("T:\\tool.exe", {half, half, ""}), -1);   // 126
}

// Each argument reaches the child whole, whatever blanks it holds: a text
// with blanks (a version text " -h " inside a path) never becomes options.
struct VectorCase {
    const char* name;
    std::vector<std::string_view> more;  // the arguments after argument 0
};

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

class ArgumentVectors : public ProgramRuns, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(ArgumentVectors, ChildGetsHostPathAndEachArgumentWhole) {
    const VectorCase& c = GetParam();
    const std::string log = dir.file("argv.log");
    const std::string program = script(
        "rawrite.exe", "{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" +
                           log + "'");
    EXPECT_EQ(run("T:\\RAWRITE.EXE", c.more), 0);
    std::vector<std::string> expected{program};
    for (std::string_view a : c.more) expected.push_back("[" + std::string(a) + "]");
    EXPECT_EQ(lines(log), expected);
}

INSTANTIATE_TEST_SUITE_P(
    VectorCases, ArgumentVectors,
    ::testing::Values(VectorCase{"Parts", {"-f", "D:\\images\\1.00\\boot0003.img", "-d", "A:", "-n"}},
                      VectorCase{"BlanksInsideAPath", {"-f", "D:\\images\\ -h \\boot0003.img", "-d", "A:", "-n"}},
                      VectorCase{"OneArgumentWithBlanks", {"-f D:\\img", "-d A:"}},
                      VectorCase{"LeadingAndTrailingBlanks", {"  a  ", " -h "}},
                      VectorCase{"EmptyArguments", {"", "a", ""}},
                      VectorCase{"QuotesAndTabs", {"\"a b\"", "a\tb"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ProgramRuns, NoArgumentsGiveNoWords) {
    const std::string log = dir.file("count.log");
    script("defrag.exe", "echo $# > '" + log + "'");
    EXPECT_EQ(run("T:\\defrag.exe"), 0);
    EXPECT_EQ(lines(log), std::vector<std::string>{"0"});
}

TEST_F(ProgramRuns, ChildGetsACopyOfTheEnvironment) {
    const std::string log = dir.file("env.log");
    script("env.exe", "printf '%s\\n' \"$TOLVANE_PROBE\" > '" + log + "'");
    ScopedEnv probe("TOLVANE_PROBE", "value with blanks");
    EXPECT_EQ(run("T:\\env.exe"), 0);
    EXPECT_EQ(lines(log), std::vector<std::string>{"value with blanks"});
}

// While we wait, Ctrl-C belongs to the child: the caller ignores it, the
// child starts with the default action, and the caller's own is put back.
TEST_F(ProgramRuns, SigintIsTheChildsWhileItRuns) {
    script("int.exe", "kill -INT $$\nexit 9");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &before), 0);
    const int status = run("T:\\int.exe");
    struct sigaction after {};
    ::sigaction(SIGINT, &before, &after);  // puts ours back, tells what was there
    EXPECT_EQ(status, 0x100);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST_F(ProgramRuns, SignalDispositionsAndMaskRestored) {
    script("ok.exe", "exit 0");
    struct sigaction intBefore {}, quitBefore {};
    ::sigaction(SIGINT, nullptr, &intBefore);
    ::sigaction(SIGQUIT, nullptr, &quitBefore);
    sigset_t maskBefore;
    ::sigprocmask(SIG_SETMASK, nullptr, &maskBefore);
    EXPECT_EQ(run("T:\\ok.exe"), 0);
    struct sigaction intAfter {}, quitAfter {};
    ::sigaction(SIGINT, nullptr, &intAfter);
    ::sigaction(SIGQUIT, nullptr, &quitAfter);
    sigset_t maskAfter;
    ::sigprocmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_EQ(intAfter.sa_handler, intBefore.sa_handler);
    EXPECT_EQ(quitAfter.sa_handler, quitBefore.sa_handler);
    EXPECT_EQ(sigismember(&maskAfter, SIGCHLD), sigismember(&maskBefore, SIGCHLD));
}

int handOvers = 0;
int takeBacks = 0;
bool handedOverBeforeTakeBack = true;

struct CountingHost final : platform::ChildRunHost {
    void handOver() const override { ++handOvers; }
    void takeBack() const override {
        handedOverBeforeTakeBack = handOvers == takeBacks + 1;
        ++takeBacks;
    }
};

TEST_F(ProgramRuns, TerminalHandedOverAndTakenBackAroundARun) {
    handOvers = takeBacks = 0;
    const CountingHost host;
    script("ok.exe", "exit 3");
    EXPECT_EQ(run("T:\\ok.exe", {}, host), 3);
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(takeBacks, 1);
    EXPECT_TRUE(handedOverBeforeTakeBack);
    // Nothing to hand over when the program cannot even be started.
    EXPECT_EQ(run("T:\\missing.exe", {}, host), -1);
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(run("T:\\ok.exe"), 3);
    EXPECT_EQ(handOvers, 1);
}

struct JoinCase {
    const char* name;
    std::vector<std::string_view> args;  // args[0] is the program
    const char* line;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class CommandLines : public ::testing::TestWithParam<JoinCase> {};

TEST_P(CommandLines, JoinWithSingleBlanks) {
    const JoinCase& c = GetParam();
    EXPECT_EQ(platform::joinCommandLine(c.args), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    JoinCases, CommandLines,
    ::testing::Values(
        JoinCase{"NoArgsAtAll", {}, ""},
        JoinCase{"ProgramOnly", {"T:\\x.exe"}, ""},
        JoinCase{"OneArgument", {"x", "-n"}, "-n"},
        JoinCase{"ArgumentsWithBlanks", {"x", "-f D:\\img", "-d A:", "-n"}, "-f D:\\img -d A: -n"},
        JoinCase{"RunsOfBlanks", {"x", "  a  ", "b"}, "  a   b"},
        JoinCase{"EmptyArguments", {"x", "", "a", ""}, " a "},
        JoinCase{"TabIsNoBlank", {"x", "a\tb"}, "a\tb"},
        JoinCase{"QuotesAreOrdinary", {"x", "\"a b\""}, "\"a b\""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
