// A key's sequence that a slow link splits still arrives as that key: Esc
// waits ESCDELAY milliseconds for the rest, as in curses programs, and a
// sequence already begun (Esc [, Esc O) waits for its end longer still. A
// lone Esc with nothing after it is the Esc key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "pty/program_run.h"

namespace termtest {
namespace {

constexpr std::string_view fileMenuStatus = "Make Disks, Run Fips or Defrag. Go to DOS";
constexpr std::string_view helpMenuStatus = "Get help";

struct SplitKey {
    const char* name;
    const char* escDelay;
    const char* first;   // what arrives before the pause
    int pauseMs;
    const char* rest;
};

void PrintTo(const SplitKey& k, std::ostream* os) { *os << k.name; }

// Left in the open File menu opens the Help menu: an Esc would close it.
const SplitKey splitKeys[] = {
    {"EscThenAPauseWithinTheDelay", "500", "\x1b", 50, "[D"},
    {"BegunCsiWaitsPastTheEscapeDelay", "0", "\x1b[", 300, "D"},
    {"BegunSs3WaitsPastTheEscapeDelay", "5", "\x1bO", 300, "D"},
};

class SplitSequence : public testing::TestWithParam<SplitKey> {};

TEST_P(SplitSequence, IsTheKeyNotAnEsc) {
    const SplitKey& k = GetParam();
    ProgramRun run(RunSettings{80, 25, {std::string("ESCDELAY=") + k.escDelay}});
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    p.send(ptytest::xterm::alt('f'));
    ASSERT_TRUE(p.waitForText(fileMenuStatus, stepMs)) << run.dump();
    p.send(k.first);
    // The pause is what a slow link makes, counted from when the program
    // has the first part.
    ASSERT_TRUE(p.waitForInputRead(stepMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(k.pauseMs));
    p.send(k.rest);
    EXPECT_TRUE(p.waitForText(helpMenuStatus, stepMs)) << run.dump();
    EXPECT_TRUE(p.contains("About...")) << run.dump();
    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitForNoText("About...", stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

INSTANTIATE_TEST_SUITE_P(Keys, SplitSequence, testing::ValuesIn(splitKeys),
                         [](const testing::TestParamInfo<SplitKey>& k) { return std::string(k.param.name); });

struct LoneEsc {
    const char* name;
    const char* escDelay;  // nullptr: unset
};

void PrintTo(const LoneEsc& e, std::ostream* os) { *os << e.name; }

class LoneEscape : public testing::TestWithParam<LoneEsc> {};

TEST_P(LoneEscape, ClosesTheMenu) {
    RunSettings settings;
    if (GetParam().escDelay) settings.extraEnv.push_back(std::string("ESCDELAY=") + GetParam().escDelay);
    ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    p.send(ptytest::xterm::alt('f'));
    ASSERT_TRUE(p.waitForText("Run Fips", stepMs)) << run.dump();
    p.send(ptytest::xterm::esc);
    EXPECT_TRUE(p.waitForNoText("Run Fips", stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

// A value that is no number of milliseconds leaves the program's own delay.
INSTANTIATE_TEST_SUITE_P(Delays, LoneEscape,
                         testing::Values(LoneEsc{"Unset", nullptr}, LoneEsc{"Zero", "0"}, LoneEsc{"Short", "10"},
                                         LoneEsc{"NoNumber", "soon"}),
                         [](const testing::TestParamInfo<LoneEsc>& e) { return std::string(e.param.name); });

}  // namespace
}  // namespace termtest
