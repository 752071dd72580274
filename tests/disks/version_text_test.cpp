/*
 * Checks the paths built for the version file and the image index, and the reading of the version
 * text itself. The path tests need no files, while the reading tests write a version file into a
 * temporary CD folder and read it back through the DOS path on drive X. Only the first line
 * counts, and at most four characters of it are kept. The same text can serve as the folder name
 * in the index path, so a line end that survives a short line ends up inside that path.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <unistd.h>

#include "case_name.h"
#include "cd_fixture.h"
#include "disks/image_index.h"

namespace {

using disks_test::TempCd;

// Neither the letter's case nor the version is normalised: 'd' stays 'd', and the line end in
// "2.1\n" is copied into the middle of the path.
TEST(ImagePaths, VersionAndIndexPathsUseTheLetterAsTyped) {
    std::array<char, disks::lineBufferSize> path{};
    disks::buildVersionPath(path.data(), path.size(), 'D');
    EXPECT_STREQ(path.data(), "D:\\images\\version");
    disks::buildVersionPath(path.data(), path.size(), 'd');
    EXPECT_STREQ(path.data(), "d:\\images\\version");
    disks::buildIndexPath(path.data(), path.size(), 'D', "1.00");
    EXPECT_STREQ(path.data(), "D:\\images\\1.00\\image.idx");
    disks::buildIndexPath(path.data(), path.size(), 'e', "2.1\n");
    EXPECT_STREQ(path.data(), "e:\\images\\2.1\n\\image.idx");
}

// Eight bytes hold seven characters and the terminator, so "D:\images..." stops at "D:\imag". The
// x fill makes a missing terminator show.
TEST(ImagePaths, SmallBufferIsCutAndTerminated) {
    std::array<char, 8> path{};
    path.fill('x');
    disks::buildIndexPath(path.data(), path.size(), 'D', "1.00");
    EXPECT_STREQ(path.data(), "D:\\imag");
}

// When read is false, versionText is still compared, so a failed read has to leave an empty
// string.
struct VersionCase {
    const char* name;
    std::string contents;
    bool read;
    std::string versionText;
};
[[maybe_unused]] void PrintTo(const VersionCase& row, std::ostream* out) { *out << row.name; }

// The cut after four characters comes after CR LF has become LF: "1.0\r\n" turns into "1.0\n",
// exactly four characters, so its line end stays, while "1.00\n" loses it. A leading Ctrl-Z counts
// as the end of the file. Its literal is split in two because a hex escape would otherwise take
// the following 1 as another digit.
const VersionCase versionCases[] = {
    {"FourCharactersAndLineEnd", "1.00\n", true, "1.00"},
    {"LongerLineIsCutAfterFour", "1.00 beta release\r\nsecond line\n", true, "1.00"},
    {"OnlyFirstLineCounts", "2.10\n9.99\n", true, "2.10"},
    {"ShortLineKeepsLineEnd", "1.0\n", true, "1.0\n"},
    {"ShortLineCrLfKeepsLf", "1.0\r\n", true, "1.0\n"},
    {"ShortLineWithoutLineEnd", "1.0", true, "1.0"},
    {"LineLongerThanOneRead", std::string(600, '7') + "\n", true, "7777"},
    {"EmptyFile", "", false, ""},
    {"CtrlZFirst", "\x1A" "1.00\n", false, ""},
    {"NulBytes", std::string("1\0\0\0\0\n", 6), true, "1"},
};

class VersionTextCases : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextCases, FirstLineCutAfterFourCharacters) {
    const VersionCase& c = GetParam();
    TempCd cd;
    cd.write("images/version", c.contents);
    std::array<char, disks::lineBufferSize> line{};
    // With x in every byte, the empty result expected from a failed read can come only from
    // readVersionText writing the terminator.
    line.fill('x');
    EXPECT_EQ(disks::readVersionText("X:\\images\\version", line.data(), disks::lineBufferSize), c.read);
    EXPECT_EQ(std::string(line.data()), c.versionText);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionTextCases, testing::ValuesIn(versionCases),
                         disks_test::CaseName{});

TEST(VersionText, UpperCaseNamesOnTheCdAreFound) {
    TempCd cd;
    cd.write("IMAGES/VERSION", "3.00\n");
    std::array<char, disks::lineBufferSize> line{};
    EXPECT_TRUE(disks::readVersionText("X:\\images\\version", line.data(), disks::lineBufferSize));
    EXPECT_STREQ(line.data(), "3.00");
}

// A size of 3 leaves room for two characters and the terminator, so the buffer limit takes effect
// before the four-character cut.
TEST(VersionText, SmallBufferReadsAtMostSizeLessOne) {
    TempCd cd;
    cd.write("images/version", "1.00\n");
    std::array<char, 3> line{};
    EXPECT_TRUE(disks::readVersionText("X:\\images\\version", line.data(), static_cast<int>(line.size())));
    EXPECT_STREQ(line.data(), "1.");
}

}  // namespace
