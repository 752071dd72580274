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

// Until the first frame is up only the faults have their handlers: the
// other signals are held back, and what came meanwhile is answered once the
// rest are in place, as it would have been; one the program was started
// with ignored stays ignored.
TEST(HeldUntilTheScreen, ARequestToEndThatCameMeanwhileIsAnsweredThen) {
    const int status = inChild([] {
        termios modes{};
        if (!kit::termsignals::install("", modes)) ::_exit(2);
        ::raise(SIGTERM);  // held: neither ends the child nor is lost
        if (kit::termsignals::quitRequested()) ::_exit(3);
        kit::termsignals::completeInstall();
        ::_exit(kit::termsignals::quitRequested() ? 0 : 4);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(HeldUntilTheScreen, ASignalIgnoredAtTheStartStaysIgnored) {
    const int status = inChild([] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGUSR2, &ignore, nullptr);
        termios modes{};
        if (!kit::termsignals::install("", modes)) ::_exit(2);
        kit::termsignals::completeInstall();
        struct sigaction now {};
        ::sigaction(SIGUSR2, nullptr, &now);
        if (now.sa_handler != SIG_IGN) ::_exit(3);
        sigset_t mask;
        ::sigprocmask(SIG_SETMASK, nullptr, &mask);
        // Nothing stays held once the handlers are in.
        ::_exit(sigismember(&mask, SIGTERM) || sigismember(&mask, SIGRTMIN) ? 4 : 0);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
