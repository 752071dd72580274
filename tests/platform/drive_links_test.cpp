// A symbolic link on a drive is followed only while it stays inside that
// drive's root: a CD file that leads elsewhere names nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/drives.h"

namespace {

namespace fs = std::filesystem;

struct LinkCase {
    const char* name;
    const char* dosPath;
    bool followed;
};

class DriveLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DriveLinks, StayInsideTheDrive) {
    testfixture::TempDir dir;
    const fs::path cd = dir.path() / "cd";
    fs::create_directories(cd / "images");
    std::ofstream(cd / "images" / "rescue.img") << "inside";
    std::ofstream(dir.path() / "secret.txt") << "outside";
    fs::create_directories(dir.path() / "elsewhere");
    fs::create_symlink(dir.path() / "secret.txt", cd / "images" / "outside.img");
    fs::create_symlink("../../secret.txt", cd / "images" / "relative.img");
    fs::create_symlink("rescue.img", cd / "images" / "inside.img");
    fs::create_symlink(dir.path() / "elsewhere", cd / "away");
    fs::create_symlink(cd / "images", cd / "again");
    fs::create_symlink("nothing.img", cd / "images" / "gone.img");
    testfixture::ScopedEnv drive("DOS_DRIVE_D", cd.c_str());

    const auto path = platform::hostPath(GetParam().dosPath);
    EXPECT_EQ(path.has_value(), GetParam().followed) << (path ? *path : "(none)");
    // The same through the folder of its last part: looked in for it alone,
    // and after a name it lacks (its listing then at hand).
    const std::string_view dosPath = GetParam().dosPath;
    const auto cut = dosPath.rfind('\\') + 1;
    const platform::DosFolder folder(dosPath.substr(0, cut));
    EXPECT_EQ(folder.path(dosPath.substr(cut)), path);
    const platform::DosFolder listed(dosPath.substr(0, cut));
    (void)listed.path("NO-SUCH.IMG");
    EXPECT_EQ(listed.path(dosPath.substr(cut)), path);
}

INSTANTIATE_TEST_SUITE_P(Links, DriveLinks,
                         ::testing::Values(LinkCase{"PlainFile", "D:\\images\\rescue.img", true},
                                           LinkCase{"LinkInside", "D:\\images\\inside.img", true},
                                           LinkCase{"LinkedFolderInside", "D:\\again\\rescue.img", true},
                                           LinkCase{"MissingFile", "D:\\images\\missing.img", true},
                                           LinkCase{"AbsoluteLinkOut", "D:\\images\\outside.img", false},
                                           LinkCase{"RelativeLinkOut", "D:\\images\\relative.img", false},
                                           LinkCase{"FolderLinkOut", "D:\\away\\anything.img", false},
                                           LinkCase{"DeepMissingBelowLinkInside",
                                                    "D:\\again\\missing\\a\\b\\c\\d\\e.img", true},
                                           LinkCase{"DeepMissingBelowLinkOut", "D:\\away\\a\\b\\c\\d\\e\\f.img",
                                                    false},
                                           LinkCase{"LinkOutNamedInAnotherCase", "D:\\AWAY\\anything.img", false},
                                           LinkCase{"DanglingLink", "D:\\images\\gone.img", true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A folder too large to be listed in one read: every name in it is found in
// any case, the first match by name when several differ only in case, and a
// link to outside the drive is known as one, however the name was written
// and whichever read brought it.
TEST(DriveLinks, LargeFolderListedWhole) {
    testfixture::TempDir dir;
    const fs::path cd = dir.path() / "cd";
    const fs::path big = cd / "big";
    fs::create_directories(big);
    fs::create_directories(dir.path() / "elsewhere");
    constexpr int count = 1500;
    for (int i = 0; i < count; ++i) {
        const std::string name = "file-with-a-long-name-to-fill-the-reads-" + std::to_string(i) + ".TXT";
        std::ofstream(big / name) << i;
        if (i % 500 == 250) fs::create_symlink(dir.path() / "elsewhere", big / ("out-" + std::to_string(i)));
    }
    std::ofstream(big / "Twin.img") << "upper";
    std::ofstream(big / "twin.IMG") << "lower";
    testfixture::ScopedEnv drive("DOS_DRIVE_D", cd.c_str());

    for (const int i : {0, 777, count - 1}) {
        const std::string name = "file-with-a-long-name-to-fill-the-reads-" + std::to_string(i);
        EXPECT_EQ(platform::hostPath("D:\\BIG\\" + name + ".txt"), (big / (name + ".TXT")).string());
    }
    EXPECT_EQ(platform::hostPath("D:\\big\\TWIN.IMG"), (big / "Twin.img").string());
    const platform::DosFolder folder("D:\\big\\");
    (void)folder.path("NO-SUCH.IMG");  // the folder's listing now at hand
    for (const int i : {250, 750, 1250}) {
        const std::string link = "out-" + std::to_string(i);
        EXPECT_EQ(folder.path(link + "\\x"), std::nullopt) << link;
        EXPECT_EQ(folder.path("OUT-" + std::to_string(i) + "\\x"), std::nullopt) << link;
        EXPECT_EQ(platform::hostPath("D:\\big\\" + link + "\\x"), std::nullopt) << link;
    }
}

// A drive whose root is itself reached through a link: what its links lead
// to is judged by the root's real place.
TEST(DriveLinks, RootGivenThroughALink) {
    testfixture::TempDir dir;
    const fs::path cd = dir.path() / "real" / "cd";
    fs::create_directories(cd / "images");
    std::ofstream(cd / "images" / "rescue.img") << "inside";
    std::ofstream(dir.path() / "real" / "secret.txt") << "outside";
    fs::create_symlink("rescue.img", cd / "images" / "inside.img");
    fs::create_symlink("../../secret.txt", cd / "images" / "relative.img");
    fs::create_symlink(dir.path() / "real", dir.path() / "linked");
    const std::string root = (dir.path() / "linked" / "cd").string();
    testfixture::ScopedEnv drive("DOS_DRIVE_D", root);
    EXPECT_EQ(platform::hostPath("D:\\IMAGES\\INSIDE.IMG"), root + "/images/inside.img");
    EXPECT_EQ(platform::hostPath("D:\\images\\relative.img"), std::nullopt);
    EXPECT_EQ(platform::hostPath("D:\\images\\missing.img"), root + "/images/missing.img");
}

// A DOS path ends at its first NUL, as the open of the host path reads it:
// ".." with a NUL after it climbs no higher than any other "..".
TEST(DrivePaths, EndAtTheirFirstNul) {
    testfixture::TempDir dir;
    testfixture::ScopedEnv drive("DOS_DRIVE_D", dir.path().string());
    const std::string withNul("D:\\images\\..\\..\0\0rest", 20);
    const auto path = platform::hostPath(withNul);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.path().string());
}

}  // namespace
