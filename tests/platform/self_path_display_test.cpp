// The program's own path and the display facts the kit hands down.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/self_path.h"

namespace {

TEST(SelfPath, IsTheRunningExecutable) {
    // The argument must not show in the result: an absolute path to this test program is expected
    // instead.
    const std::string path = platform::programPath("ignored");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(::access(path.c_str(), X_OK), 0);
    EXPECT_NE(path.find("test_platform"), std::string::npos);
}

// Everything up to and including the last '/' is kept, so a file name can be appended directly.
// Without a '/' the result is empty, and a backslash does not count as a separator.
TEST(SelfPath, DirectoryOf) {
    EXPECT_EQ(platform::directoryOf("/opt/tolvane/bin/tdu"), "/opt/tolvane/bin/");
    EXPECT_EQ(platform::directoryOf("/tdu"), "/");
    EXPECT_EQ(platform::directoryOf("bin/tdu"), "bin/");
    EXPECT_EQ(platform::directoryOf("tdu"), "");
    EXPECT_EQ(platform::directoryOf("C:\\TOOLS\\TDU.EXE"), "");
    EXPECT_EQ(platform::directoryOf(""), "");
}

struct HeightCase {
    platform::Adapter adapter;
    int rows;
    int height;
};

TEST(PlatformDisplay, ScreenHeightRule) {
    // The facts are shared by the whole process, so they are put back at the end. The loop uses
    // EXPECT, which lets a failed case still reach that.
    const platform::DisplayFacts saved = platform::displayFacts();
    constexpr HeightCase cases[] = {
        {platform::Adapter::VGA, 50, 50}, {platform::Adapter::VGA, 25, 25},
        {platform::Adapter::EGA, 43, 43}, {platform::Adapter::None, 50, 25},
        {platform::Adapter::None, 30, 25},
    };
    for (const auto& c : cases) {
        platform::DisplayFacts facts;
        facts.adapter = c.adapter;
        facts.rows = c.rows;
        facts.columns = 132;
        platform::setDisplayFacts(facts);
        // Without an adapter the height is 25 whatever the rows say.
        EXPECT_EQ(platform::screenHeightByRule(), c.height) << c.rows;
        EXPECT_EQ(platform::displayFacts().columns, 132);
    }
    platform::setDisplayFacts(saved);
}

}  // namespace
