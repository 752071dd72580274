// A writer on the CD that is not ours keeps the terminal as before, and its
// failure adds how it ended to the plain failure text.
#include <gtest/gtest.h>

#include <string>

#include "scenario/program_script.h"
#include "support/scripted_run.h"

namespace scenario {
namespace {

using testsupport::ProgramRun;
using testsupport::screenDump;

constexpr const char* index1 = "#\n0001; None; None; Acme CD\n";

struct ForeignCase {
    const char* name;
    const char* body;     // the file dos/rawrite.exe holds
    bool executable;      // marked as a program
    const char* secondLine;  // under "Disk NOT created successfully"
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

const std::vector<ForeignCase> foreignCases{
    {"ExitCodeTwo", "#!/bin/sh\nexit 2\n", true, "it ended with exit code 2"},
    {"ExitCodeOneHundred", "#!/bin/sh\nexit 100\n", true, "it ended with exit code 100"},
    {"EndedBySignal", "#!/bin/sh\nkill -USR1 $$\n", true, "it was ended by signal USR1"},
};

class ForeignWriter : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignWriter, FailureTellsHowItEnded) {
    const ForeignCase& c = GetParam();
    FixtureCd cd(index1);
    cd.dir.write("dos/rawrite.exe", c.body, c.executable ? 0755 : 0644);
    cd.dir.write("images/1.00/boot0001.img", "boot");

    ProgramRun run;
    auto& t = run.term;
    noCardsToCdRomDialog(t);
    bootFloppyOnly(t, [&] {
        EXPECT_TRUE(t.contains("Disk NOT created successfully")) << screenDump(t);
        EXPECT_TRUE(t.contains(c.secondLine)) << screenDump(t);
        EXPECT_EQ(t.childRuns(), 1);
    });
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignWriter, ::testing::ValuesIn(foreignCases), ByName{});

}  // namespace
}  // namespace scenario
