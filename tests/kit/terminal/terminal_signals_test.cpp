// After the kit has given the terminal back, the program is on its way out:
// a Ctrl+C, TERM or HUP then must not kill the exit half way (the parent
// would see a signal where the program ended cleanly), while every other
// signal gets its own handler back.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

#include "kit/terminal/terminal_signals.h"

namespace {

// Runs body in a child and returns its wait status.
template <typename F>
int inChild(F body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

struct LateSignal {
    int sig;
    bool survives;
};
void PrintTo(const LateSignal& c, std::ostream* os) { *os << "signal " << c.sig << (c.survives ? ", survived" : ", ends it"); }

class AfterUninstall : public testing::TestWithParam<LateSignal> {};

TEST_P(AfterUninstall, QuitRequestsKeepTheCleanCloseOthersTheirDefault) {
    const LateSignal c = GetParam();
    const int status = inChild([&] {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(c.sig, &dfl, nullptr);
        termios modes{};
        if (!kit::termsignals::install("", modes)) ::_exit(2);
        kit::termsignals::uninstall();
        ::raise(c.sig);
    });
    if (c.survives) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << c.sig << " status " << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "signal " << c.sig << " status " << status;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, AfterUninstall,
                         testing::Values(LateSignal{SIGINT, true}, LateSignal{SIGTERM, true},
                                         LateSignal{SIGHUP, true}, LateSignal{SIGUSR1, false},
                                         LateSignal{SIGALRM, false}));

}  // namespace
