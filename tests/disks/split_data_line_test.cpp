/*
 * Checks how one line of text is cut at its semicolons into four fields, and which lines are
 * refused. Each row of the table holds a line, the expected verdict and the expected fields, and
 * one parameterised test runs splitDataLine over every row. Runs of separators count as one before
 * the fourth field, which instead takes the rest of the line, less its last character. That last
 * character goes whether or not it is a line end, which explains most of the odd rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "case_name.h"
#include "disks/image_index.h"

namespace {

// The four expected fields are borrowed pointers, so whatever they point to must outlive the
// table. In rows with accepted false they are empty placeholders that the test does not compare.
struct SplitCase {
    const char* name;
    std::string line;  // as one read delivers it, line end included
    bool accepted;
    const char* number;
    const char* scsi;
    const char* eth;
    const char* cd;
};
[[maybe_unused]] void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }

// These must stay above the table: namespace-scope objects in one file are initialised in order of
// definition, and the rows both copy the strings and keep their c_str() pointers. 255 characters
// is the longest field accepted, 256 the shortest refused for its length.
const std::string field255(255, 'f');
const std::string field256(256, 'f');

// Rows with an embedded NUL pass an explicit length, since std::string would otherwise stop at the
// NUL. In "1;A;B;C\0DE\n" the C string ends after C; dropping that last character leaves no fourth
// field, so the line is refused. With CD before the NUL, C remains and the line is accepted.
const SplitCase splitCases[] = {
    {"Plain", "0003;A;B;C\n", true, "0003", "A", "B", "C"},
    {"BlanksAfterSeparatorsAreKept", "0003; A; B; C\n", true, "0003", " A", " B", " C"},
    {"DoubleSeparatorMakesNoEmptyField", "0003;;A;B;C\n", true, "0003", "A", "B", "C"},
    {"LeadingSeparatorsAreSkipped", ";;0003;A;;;B;C\n", true, "0003", "A", "B", "C"},
    {"BlanksAreNeverTrimmed", "  7 ; Adaptec 2940 ;  ne2000 ; None \n", true, "  7 ",
     " Adaptec 2940 ", "  ne2000 ", " None "},
    {"BlankThenHashIsData", " #1;A;B;C\n", true, " #1", "A", "B", "C"},
    {"NoLineEndLosesLastCharacter", "0003;A;B;CD", true, "0003", "A", "B", "C"},
    {"SingleCharacterWithoutLineEndLeavesNoFourthField", "0003;A;B;C", false, "", "", "", ""},
    {"FourthFieldRunsToTheEnd", "0003;A;B;C;D\n", true, "0003", "A", "B", "C;D"},
    {"SeparatorAfterFourthFieldStays", "0003;A;B;C;\n", true, "0003", "A", "B", "C;"},
    {"CarriageReturnThatIsNoLineEndBelongsToTheField", "1;A;B;C\r\n", true, "1", "A", "B", "C\r"},
    {"Field255Fits", "1;" + field255 + ";B;C\n", true, "1", field255.c_str(), "B", "C"},
    {"FourthField255Fits", "1;A;B;" + field255 + "\n", true, "1", "A", "B", field255.c_str()},
    {"FirstField256IsRejected", field256 + ";A;B;C\n", false, "", "", "", ""},
    {"ThirdField256IsRejected", "1;A;" + field256 + ";C\n", false, "", "", "", ""},
    {"FourthField256IsRejected", "1;A;B;" + field256 + "\n", false, "", "", "", ""},
    {"EmptyText", "", false, "", "", "", ""},
    {"EmptyLine", "\n", false, "", "", "", ""},
    {"OnlySeparators", ";;;;;;\n", false, "", "", "", ""},
    {"ThreeFields", "1;A;B\n", false, "", "", "", ""},
    {"FourthFieldOfOnlyTheLineEnd", "1;A;B;\n", false, "", "", "", ""},
    {"LoneCarriageReturnAtTheFileEndAsFourthField", std::string("1;A;B;\r"), false, "", "", "", ""},
    {"NulCutsTheFourthFieldToOneCharacter", std::string("1;A;B;C\0DE\n", 11), false, "", "", "", ""},
    {"NulRightAfterTheThirdSeparator", std::string("1;A;B;\0CD\n", 10), false, "", "", "", ""},
    {"NulLeavesTwoCharactersOneStays", std::string("1;A;B;CD\0E\n", 11), true, "1", "A", "B", "C"},
    {"TwoCharactersWithoutLineEndKeepOne", "0003;A;B;CD", true, "0003", "A", "B", "C"},
    {"ThreeFieldsAndSeparatorAtTheEnd", "1;A;B;", false, "", "", "", ""},
    {"ThreeFieldsAndSeparatorsWithoutLineEnd", "1;A;B;;", false, "", "", "", ""},
    {"OneField", "no separators at all\n", false, "", "", "", ""},
};

class SplitDataLineCases : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitDataLineCases, GivesTheFourFields) {
    const SplitCase& c = GetParam();
    std::array<std::array<char, disks::fieldBufferSize>, 4> f{};
    // Overwrites the zeros from the initialiser, which would hide a missing terminator: a field
    // written without its NUL would now run on into the x characters and fail the comparison.
    for (auto& buffer : f) buffer.fill('x');
    EXPECT_EQ(disks::splitDataLine(c.line.c_str(), f[0].data(), f[1].data(), f[2].data(), f[3].data()),
              c.accepted);
    if (!c.accepted) return;  // the buffers hold nothing of use then
    EXPECT_STREQ(f[0].data(), c.number);
    EXPECT_STREQ(f[1].data(), c.scsi);
    EXPECT_STREQ(f[2].data(), c.eth);
    EXPECT_STREQ(f[3].data(), c.cd);
}

INSTANTIATE_TEST_SUITE_P(Table, SplitDataLineCases, testing::ValuesIn(splitCases),
                         disks_test::CaseName{});

}  // namespace
