// A checksum line in binary form ("digest *name") names its image as the
// text form does: a wrong digest on such a line stops the write, whichever
// list and folder it stands in, and leaves the floppy as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_run.h"
#include "files.h"
#include "fixture/digest.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

using testfixture::TempDir;

const std::string rescue = patternBytes(floppyBytes, 11);
constexpr const char* untouched = "untouched floppy";

struct StarLine {
    const char* name;
    const char* list;  // below the CD's root
    std::string line;
    int exitCode;
};

void PrintTo(const StarLine& c, std::ostream* os) { *os << c.name; }

const std::vector<StarLine> starLines{
    {"FolderMd5Wrong", "images/MD5SUMS", std::string(32, '0') + " *rescue.img\n", 10},
    {"RootSha256Wrong", "SHA256SUMS", std::string(64, 'a') + " *images/rescue.img\n", 10},
    {"RootMd5WrongDotSlash", "md5sum.txt", std::string(32, 'f') + " *./images/rescue.img\r\n", 10},
    {"FolderSha256WrongAfterTab", "images/SHA256SUMS", std::string(64, 'b') + "\t*rescue.img\n", 10},
    {"FolderMd5Right", "images/MD5SUMS", testfixture::md5Hex(rescue) + " *rescue.img\n", 0},
    {"RootSha256Right", "SHA256SUMS", testfixture::sha256Hex(rescue) + " *images/rescue.img\n", 0},
};

class ChecksumStarLine : public ::testing::TestWithParam<StarLine> {};

TEST_P(ChecksumStarLine, NamesTheImageLikeATextLine) {
    const StarLine& c = GetParam();
    TempDir dir;
    dir.write("cd/images/rescue.img", rescue);
    dir.write(std::string("cd/") + c.list, c.line);
    const std::string floppy = dir.write("floppy.img", untouched);
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", "D:\\images\\rescue.img", "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", floppy}, {"DOS_DRIVE_D", dir.file("cd")}};
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.exitCode == 0) {
        EXPECT_TRUE(readFile(floppy) == rescue) << "the floppy does not hold the image";
    } else {
        EXPECT_NE(result.err.find("does not match checksum list"), std::string::npos) << result.err;
        EXPECT_EQ(readFile(floppy), untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ChecksumStarLine, ::testing::ValuesIn(starLines),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rawrite_test
