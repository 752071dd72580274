// The program ended by a signal while a floppy is written ends the writer
// first: no writer goes on after it, the file the writer made is gone, and
// the terminal is given back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

struct ProgramSignalCase {
    const char* name;
    int sig;
    bool ownWriter;  // else a slow script that has the terminal
};

void PrintTo(const ProgramSignalCase& c, std::ostream* out) { *out << c.name; }

class ProgramSignal : public ::testing::TestWithParam<ProgramSignalCase> {};

TEST_P(ProgramSignal, EndsTheWriterFirstAndGivesBackTheTerminal) {
    const ProgramSignalCase& c = GetParam();
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path floppy = scratch.path() / "floppy.img";
    const fs::path never = scratch.path() / "never";
    RunSettings settings;
    settings.extraEnv.push_back("DOS_DRIVE_A=" + floppy.string());
    fs::path writer = TOLVANE_RAWRITE;
    if (c.ownWriter) {
        settings.program = folder.program().string();
        settings.extraEnv.push_back("RAWRITE_TEST_HOLD=write 1 " + never.string());
    } else {
        writer = scratch.path() / "slow-writer";
        std::ofstream(writer) << "#!/bin/sh\n: > '" << floppy.string() << "'\nwhile :; do sleep 0.01; done\n";
    }
    ProgramRun run(settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'), writer);
    const auto writersFile = [&] { return writersFileIn(scratch.path(), "floppy.img"); };

    walkToBootQuestion(run);
    p.send("y");
    std::vector<pid_t> writers;
    if (c.ownWriter) {
        ASSERT_TRUE(p.waitFor([&] { return progressShown(p).has_value(); }, stepMs)) << run.dump();
    }
    // A writer that has the terminal may write nothing on it: the wait
    // looks again every few milliseconds.
    ASSERT_TRUE(waitUntil(p, [&] { return writersFile() && !(writers = childrenOf(p.pid())).empty(); }))
        << run.dump();
    ASSERT_EQ(writers.size(), 1u);

    p.signal(c.sig);
    ASSERT_TRUE(p.waitForExit(stepMs)) << "the program did not end" << run.dump();
    const int status = p.waitStatus();
    if (c.sig == SIGTERM) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.sig);
    }
    EXPECT_FALSE(running(writers[0])) << "the writer still runs";
    if (c.ownWriter) {
        EXPECT_FALSE(writersFile()) << "the writer's partial file stayed";
    }
    run.expectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal,
                         ::testing::Values(ProgramSignalCase{"TermOwnWriter", SIGTERM, true},
                                           ProgramSignalCase{"Usr1OwnWriter", SIGUSR1, true},
                                           ProgramSignalCase{"SegvOwnWriter", SIGSEGV, true},
                                           ProgramSignalCase{"TermForeignWriter", SIGTERM, false},
                                           ProgramSignalCase{"Usr1ForeignWriter", SIGUSR1, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
