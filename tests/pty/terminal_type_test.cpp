// A terminal the program cannot drive is said so in one line, with a status
// that is not 0, and the terminal is left as it was.
#include <signal.h>
#include <sys/wait.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

struct TypeCase {
    const char* name;
    std::optional<std::string> term;   // nullopt: TERM not in the environment
    const char* line;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

const TypeCase typeCases[] = {
    {"Unknown", "nosuchterm",
     "cannot drive terminal type \"nosuchterm\": no terminfo entry; set TERM to the terminal's type, such as "
     "xterm-256color"},
    {"Dumb", "dumb",
     "cannot drive terminal type \"dumb\": it has no cursor addressing (terminfo cup); set TERM to the "
     "terminal's type, such as xterm-256color"},
    {"Empty", "",
     "cannot drive terminal type \"\": TERM is not set; set TERM to the terminal's type, such as xterm-256color"},
    {"Unset", std::nullopt,
     "cannot drive terminal type \"\": TERM is not set; set TERM to the terminal's type, such as xterm-256color"},
};

class UndrivableTerminal : public testing::TestWithParam<TypeCase> {};

TEST_P(UndrivableTerminal, IsNamedInOneLineAndTheRunFails) {
    const TypeCase& c = GetParam();
    TempDir dir;
    ptytest::PtyOptions o;
    o.argv = {TOLVANE_BINARY};
    o.env = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=" + dir.path().string()};
    if (c.term) o.env.push_back("TERM=" + *c.term);
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) passThrough(o.env, name);
    o.cwd = dir.path().string();
    ptytest::PtySession p(std::move(o));
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.waitForExit(startMs)) << p.output();
    p.pump(50);
    ASSERT_TRUE(WIFEXITED(p.waitStatus())) << "ended by signal " << WTERMSIG(p.waitStatus());
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 3);
    // The terminal turns the line end into CR LF.
    EXPECT_EQ(p.output(), std::string(c.line) + "\r\n");
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()));
}

INSTANTIATE_TEST_SUITE_P(Types, UndrivableTerminal, testing::ValuesIn(typeCases),
                         [](const testing::TestParamInfo<TypeCase>& param) { return std::string(param.param.name); });

// The usual terminals still run, and end with 0.
class DrivableTerminal : public testing::TestWithParam<const char*> {};

TEST_P(DrivableTerminal, RunsAndEndsWithStatusZero) {
    RunSettings settings;
    settings.shellPrefix = std::string("TERM=") + GetParam() + "; export TERM; ";
    ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(p.waitForText("F1=Help", startMs)) << run.dump();
    p.signal(SIGTERM);
    // Not every type has an alternate screen to give the user's screen back.
    ASSERT_TRUE(p.waitForExit(stepMs)) << run.dump();
    ASSERT_TRUE(WIFEXITED(p.waitStatus())) << "ended by signal " << WTERMSIG(p.waitStatus());
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 0);
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()));
}

INSTANTIATE_TEST_SUITE_P(Types, DrivableTerminal,
                         testing::Values("xterm-256color", "xterm", "vt100", "linux", "screen", "tmux-256color"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string n = param.param;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
}  // namespace termtest
