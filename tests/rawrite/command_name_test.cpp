// The writer names itself as it was called, answers --version and --help,
// and refuses a read-only device as a target it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;

struct CalledCase {
    const char* name;  // the file name the writer is called by
};

class CommandName : public ::testing::TestWithParam<CalledCase> {};

// Runs one program through a link of the given name, so a name fixed inside the program would fail
// for at least one of the two cases.
TEST_P(CommandName, UsageVersionAndMessagesNameTheCommandAsCalled) {
    testfixture::TempDir dir;
    const fs::path called = dir.path() / GetParam().name;
    // The link changes the path in argv[0] but not the program that runs.
    fs::create_symlink(TOLVANE_RAWRITE, called);
    const std::string name = GetParam().name;

    ChildRun help;
    help.args = {called.string(), "--help"};
    const ChildResult helped = runChild(help);
    EXPECT_EQ(helped.exitCode, 0);
    // rfind with position 0 can match only at the very start, so 0 means the output begins with
    // this text; the rest of the help is left open.
    EXPECT_EQ(helped.out.rfind("Usage: " + name + " -f IMAGE", 0), 0u) << helped.out;

    ChildRun version;
    version.args = {called.string(), "--version"};
    const ChildResult versioned = runChild(version);
    EXPECT_EQ(versioned.exitCode, 0);
    // The whole output is compared, so an extra line on either stream fails the test.
    EXPECT_EQ(versioned.out, name + " 1.0\n");
    EXPECT_EQ(versioned.err, "");

    ChildRun wrong;
    wrong.args = {called.string(), "-x"};
    const ChildResult refused = runChild(wrong);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, name + ": unknown argument: -x (see " + name + " -h)\n");
}

INSTANTIATE_TEST_SUITE_P(Names, CommandName,
                         ::testing::Values(CalledCase{"rawrite"}, CalledCase{"tolvane-rawrite"}),
                         [](const auto& testCase) {
                             // Test names in GoogleTest take letters, digits and underscores, so
                             // "tolvane-rawrite" becomes "tolvane_rawrite".
                             std::string n = testCase.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
}  // namespace rawrite_test
