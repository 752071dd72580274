// Every way the program can end, each in a real terminal: afterwards the
// terminal modes are the ones from before, the alternate screen is left, the
// cursor is shown, mouse reports are off, and the exit status tells the
// truth (0, or death by the very signal that ended it).
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

struct WayOut {
    std::string name;
    std::function<void(ProgramRun&)> take;
    int signal = 0;            // the signal the parent must see; 0: exit status 0
    bool terminalGone = false; // nothing can be read back from the terminal
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

std::vector<WayOut> waysOut() {
    std::vector<WayOut> w = {
        {"AltXThenEnter", [](ProgramRun& run) { exitWithAnswer(run, ptytest::xterm::enter); }},
        {"AltF4", [](ProgramRun& run) { run.pty().send(ptytest::xterm::altF4); }},
        {"TerminalClosed", [](ProgramRun& run) { run.pty().hangUp(); }, 0, true},
    };
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        w.push_back({std::string("Sig") + sigabbrev_np(sig), [sig](ProgramRun& run) { run.pty().signal(sig); }});
    std::vector<int> ending = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
                               SIGTRAP, SIGSYS,  SIGPIPE, SIGIO,   SIGPWR,    SIGSEGV, SIGBUS,  SIGFPE,
                               SIGILL,  SIGABRT, SIGRTMIN, SIGRTMAX};
#ifdef SIGSTKFLT
    ending.push_back(SIGSTKFLT);
#endif
    for (int sig : ending) {
        const char* abbrev = sigabbrev_np(sig);
        std::string name = std::string("Sig") + (abbrev ? abbrev : std::to_string(sig).c_str());
        for (char& c : name)
            if (c == '+' || c == '-') c = '_';
        w.push_back({name, [sig](ProgramRun& run) { run.pty().signal(sig); }, sig});
    }
    return w;
}

// The last time the program set a mode it must have reset it again.
void expectResetLast(const std::string& out, std::string_view on, std::string_view off) {
    const auto lastOn = out.rfind(on);
    ASSERT_NE(lastOn, std::string::npos) << "never set: " << testing::PrintToString(std::string(on));
    const auto lastOff = out.rfind(off);
    EXPECT_TRUE(lastOff != std::string::npos && lastOff > lastOn)
        << testing::PrintToString(std::string(on)) << " is not followed by " << testing::PrintToString(std::string(off));
}

class WaysOut : public testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, TheTerminalIsAsBeforeAndTheStatusTellsTheTruth) {
    const WayOut& way = GetParam();
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    way.take(run);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(p.waitForExit(stepMs)) << "the program did not end" << run.dump();
    const int st = p.waitStatus();
    if (way.signal != 0) {
        ASSERT_TRUE(WIFSIGNALED(st)) << "exited with " << WEXITSTATUS(st);
        EXPECT_EQ(WTERMSIG(st), way.signal);
    } else {
        ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
        EXPECT_EQ(WEXITSTATUS(st), 0);
    }
    // A terminal that went away has no modes left to read back.
    if (way.terminalGone) return;
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()))
        << "before: " << ptytest::describeModes(p.modesAtStart())
        << "\nafter:  " << ptytest::describeModes(p.modesNow());
    p.pump(50);
    const std::string& out = p.output();
    expectResetLast(out, "\x1b[?1049h", "\x1b[?1049l");   // the alternate screen
    expectResetLast(out, "\x1b[?25l", "\x1b[?25h");       // the cursor
    expectResetLast(out, "\x1b[?1002h", "\x1b[?1002l");   // mouse tracking
    expectResetLast(out, "\x1b[?1h", "\x1b[?1l");         // the keypad's application mode
    EXPECT_FALSE(p.altScreen()) << run.dump();
    EXPECT_TRUE(p.cursorVisible());
    EXPECT_EQ(p.mouseMode(), 0) << "mouse reports still on";
    EXPECT_TRUE(p.contains(userScreenLine)) << "the user's screen is not back" << run.dump();
}

INSTANTIATE_TEST_SUITE_P(Table, WaysOut, testing::ValuesIn(waysOut()),
                         [](const testing::TestParamInfo<WayOut>& param) { return param.param.name; });

// A signal that the program was started with ignored stays ignored.
TEST(WaysOutIgnored, ASignalIgnoredAtTheStartIsLeftIgnored) {
    RunSettings settings;
    settings.shellPrefix = "trap '' USR1 PIPE; ";
    ProgramRun run(settings);
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.signal(SIGUSR1);
    p.signal(SIGPIPE);
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
