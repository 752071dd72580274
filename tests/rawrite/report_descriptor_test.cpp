// The report channel is never one of the writer's own standard descriptors:
// named as 0, 1 or 2 it is not taken, the write goes on as without one, and
// no report line lands in its output or its messages.
#include <gtest/gtest.h>

#include <string>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

class StandardDescriptorAsReport : public ::testing::TestWithParam<int> {};

TEST_P(StandardDescriptorAsReport, IsNotTaken) {
    testfixture::TempDir dir;
    const std::string image = patternBytes(floppyBytes, 19);
    writeFile(dir.path() / "image.img", image);
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", dir.file("a.img")}, {"TOLVANE_REPORT_FD", std::to_string(GetParam())}};
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(sameBytes(readFile(dir.path() / "a.img"), image));
    for (const char* reportWord : {"phase ", "percent ", "end "}) {
        EXPECT_EQ(result.err.find(reportWord), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find(reportWord), std::string::npos) << result.out;
    }
    EXPECT_NE(result.out.find("wrote and verified 1474560 bytes"), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Descriptors, StandardDescriptorAsReport, ::testing::Values(0, 1, 2),
                         [](const auto& test) { return "Fd" + std::to_string(test.param); });

}  // namespace
}  // namespace rawrite_test
