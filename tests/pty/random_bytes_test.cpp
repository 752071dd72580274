// Whatever bytes the terminal sends, broken escape sequences included, the
// program keeps running and still gives the terminal back at the end.
#include <signal.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

// Pieces a terminal may send, cut short or mixed with noise.
const char* const pieces[] = {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[<0;", "\x1b[M", "\x1b[21~",
                              "\x1b[99999999999999999999A", "\x1b[?", "\r", "\t", "\x7f",
                              "\xc3", "\xff", "\x00", "\x1a", "\x03", "a", "n"};

class RandomBytes : public testing::TestWithParam<unsigned> {};

TEST_P(RandomBytes, NeitherCrashNorHangTheProgram) {
    // No command processor: random bytes must never reach a real shell
    // through File, DOS.
    RunSettings settings;
    settings.extraEnv.push_back("COMSPEC=");
    ProgramRun run(settings);
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    std::mt19937 random(GetParam());
    for (int i = 0; i < 300; ++i) {
        if (random() % 4 == 0) {
            p.send(std::string(1, static_cast<char>(random() % 256)));
        } else {
            const std::string_view piece = pieces[random() % std::size(pieces)];
            p.send(piece.empty() ? std::string_view("\0", 1) : piece);
        }
        p.pump(1);
    }
    // Random keys may well have said Exit and Yes; otherwise the session ends
    // it. Either way: status 0 and the terminal as it was.
    p.pump(200);
    if (!p.exited()) p.signal(SIGTERM);
    run.expectRestoredExit();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomBytes, testing::Range(1u, 7u));

}  // namespace
}  // namespace termtest
