// With nothing happening the kit waits until something on the screen is due
// to change: the clock's colon each second, or nothing at all when no clock
// is shown.
#include <gtest/gtest.h>

#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

namespace {

using testsupport::ProgramRun;
using testsupport::screenDump;

TEST(IdleWait, TheMainScreenWakesOnlyForTheClocksNextBlink) {
    ProgramRun run;
    auto& t = run.term;
    t.setTime(9, 5, 0);
    testsupport::toMainScreen(t);
    t.then([&] {
        EXPECT_GT(t.lastTimeoutMs(), 0);
        EXPECT_LE(t.lastTimeoutMs(), 1000);
    });
    t.wait(1000);
    t.then([&] { EXPECT_TRUE(t.contains(" 9 05am") || t.contains(" 9:05am")) << screenDump(t); });
    t.then([&] {
        const bool colon = t.contains(" 9:05am");
        t.wait(1000);
        t.then([&t, colon] { EXPECT_EQ(t.contains(" 9:05am"), !colon) << "the colon did not blink" << screenDump(t); });
        t.key(keys::ALT_F4);
    });
    EXPECT_EQ(run.run(), 0);
}

TEST(IdleWait, WithoutAClockOnTheScreenTheWaitHasNoEnd) {
    ProgramRun run;
    auto& t = run.term;
    testsupport::toMainScreen(t);
    t.resizeTo(60, 20);   // the size notice: no clock
    t.then([&] { EXPECT_EQ(t.lastTimeoutMs(), -1) << screenDump(t); });
    t.resizeTo(80, 25);
    t.then([&] { EXPECT_GE(t.lastTimeoutMs(), 0); });
    t.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

}  // namespace
