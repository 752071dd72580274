// The drive argument of -d: a letter with its colon or without, as the help
// text says; anything else is refused with the same words.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

using testfixture::TempDir;

// One spelling of the -d argument and the drive it must select, if it is accepted.
struct DriveCase {
    const char* name;
    std::string drive;
    const char* target;  // the DOS_DRIVE_ variable the run must write through; nullptr: refused
};

void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* refusal = "drive must be a letter, with or without a colon";

// The accepted rows cover both cases of the letter, with and without the colon, and a second
// drive. The refused ones each stray from that form in one way, such as a blank, a second letter
// or colon, a digit, or a byte outside ASCII.
const DriveCase driveCases[] = {
    {"LetterAndColon", "A:", "DOS_DRIVE_A"},
    {"LetterAlone", "A", "DOS_DRIVE_A"},
    {"LowerCaseAndColon", "a:", "DOS_DRIVE_A"},
    {"LowerCaseAlone", "a", "DOS_DRIVE_A"},
    {"OtherLetterAlone", "B", "DOS_DRIVE_B"},
    {"TwoLetters", "AB", nullptr},
    {"TwoLettersAndColon", "AB:", nullptr},
    {"DigitAlone", "1", nullptr},
    {"DigitAndColon", "1:", nullptr},
    {"ColonAlone", ":", nullptr},
    {"Empty", "", nullptr},
    {"TwoColons", "A::", nullptr},
    {"OtherSeparator", "A;", nullptr},
    {"LeadingBlank", " A", nullptr},
    {"TrailingBlank", "A ", nullptr},
    {"BackslashAfterColon", "A:\\", nullptr},
    {"NonAsciiByte", "\xC4", nullptr},
};

class DriveArgument : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveArgument, TakesALetterWithOrWithoutItsColon) {
    const DriveCase& c = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // The image has the size of a 1.44 MB floppy, and its seeded pattern makes a shifted or
    // repeated block show up in the comparison.
    const std::string image = patternBytes(floppyBytes, 5);
    writeFile(dir.path() / "image.img", image);

    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", (dir.path() / "image.img").string(), "-d", c.drive, "-n"};
    const std::string target = (dir.path() / "floppy.img").string();
    // Both drives are mapped even in refused cases, so an argument wrongly accepted as A or B
    // would have somewhere to write and leave a file behind.
    run.env["DOS_DRIVE_A"] = (dir.path() / "a.img").string();
    run.env["DOS_DRIVE_B"] = (dir.path() / "b.img").string();
    // Replaces one of the two mappings. For "B", DOS_DRIVE_B leads to floppy.img while DOS_DRIVE_A
    // still leads to a.img, so writing through the wrong letter leaves floppy.img missing.
    if (c.target) run.env[c.target] = target;
    const ChildResult result = runChild(run);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    if (c.target) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // readFile gives an empty string for a missing file, so this also fails if nothing was
        // written.
        EXPECT_TRUE(sameBytes(readFile(target), image)) << "written through " << c.target;
    } else {
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
        // The refusal must come before any target is opened, since creating even an empty file
        // would show here.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "a.img"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.img"));
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, DriveArgument, ::testing::ValuesIn(driveCases),
                         [](const ::testing::TestParamInfo<DriveCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(DriveArgumentHelp, SaysTheColonMayBeLeftOut) {
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-h"};
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("with or without its colon"), std::string::npos) << result.out;
    // The help must not also say that the colon is required, which would contradict the phrase
    // above.
    EXPECT_EQ(result.out.find("a letter and a colon"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace rawrite_test
