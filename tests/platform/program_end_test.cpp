// How a program that is not our writer ended, in the words the failure box
// adds: its exit code, the signal that ended it, or why it never started.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/process.h"

namespace {

// A case puts tool.exe in a fresh directory mapped to drive Q, runs it through runProgramTold and
// compares both the wording and the status. Success has no wording, an ordinary exit keeps its
// code as the status, and a program that never starts gives -1 with a reason. The last test leaves
// the drive itself out.
struct EndCase {
    const char* name;
    const char* body;  // nullptr: no file
    mode_t mode;
    const char* how;
    int status;
};

class ProgramEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEnd, IsToldInWords) {
    const EndCase& c = GetParam();
    testfixture::TempDir dir;
    if (c.body) dir.write("tool.exe", c.body, c.mode);
    // Has to outlive the run below, which looks the drive up in the environment.
    testfixture::ScopedEnv drive("DOS_DRIVE_Q", dir.path().string());
    const std::string_view args[] = {"Q:\\tool.exe"};
    const platform::ProgramEnd end = platform::runProgramTold(args[0], args);
    EXPECT_EQ(end.how, c.how);
    EXPECT_EQ(end.status, c.status);
}

// DosProgram has its execute bits set and NotMarked holds a runnable script, so each fails for one
// reason alone.
INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEnd,
    ::testing::Values(EndCase{"Success", "#!/bin/sh\nexit 0\n", 0755, "", 0},
                      EndCase{"ExitCodeTwo", "#!/bin/sh\nexit 2\n", 0755, "it ended with exit code 2", 2},
                      EndCase{"Signal", "#!/bin/sh\nkill -TERM $$\n", 0755, "it was ended by signal TERM", 0x200},
                      EndCase{"DosProgram", "MZ a program of another system", 0755,
                              "it could not be started: it is not a Linux program", -1},
                      EndCase{"NotMarked", "#!/bin/sh\nexit 0\n", 0644,
                              "it could not be started: it is not marked as a program", -1},
                      EndCase{"Missing", nullptr, 0, "it could not be started: there is no such file", -1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ProgramEndNoDrive, IsToldInWords) {
    // nullopt leaves the variable unset, so a mapping from outside cannot get in.
    testfixture::ScopedEnv drive("DOS_DRIVE_Q", std::nullopt);
    const std::string_view args[] = {"Q:\\tool.exe"};
    EXPECT_EQ(platform::runProgramTold(args[0], args).how, "it could not be started: there is no such drive");
}

}  // namespace
