/*
 * Checks how parseFile turns an index into the three driver lists: which lines count as data,
 * where fields are cut, and that each name is listed once in order of first appearance. A table
 * row is written to a temporary CD, parsed into fresh lists and compared, along with a heap
 * balance of two blocks for each entry. Further tests cover lists that already hold names, a
 * repeated read, upper-case file names and failing heap requests, after which the entries made so
 * far stay.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "case_name.h"
#include "cd_fixture.h"
#include "disks/image_index.h"
#include "driver_lists.h"
#include "platform/heap.h"

namespace {

using disks_test::DriverLists;
using disks_test::indexDosPath;
using disks_test::TempCd;
using disks_test::Texts;

// The three lists hold the expected names in order of first appearance; names that differ in case
// or by a leading blank are different names.
struct IndexCase {
    const char* name;
    std::string contents;
    Texts scsi, eth, cd;
};
[[maybe_unused]] void PrintTo(const IndexCase& row, std::ostream* out) { *out << row.name; }

// A line of 604 characters: the first read takes 511 of them, and its fourth
// field is cut there (losing its last character like any other); the rest
// arrives as a line of its own with one field only.
const std::string longLine =
    "0;" + std::string(200, 'S') + ";" + std::string(200, 'E') + ";" + std::string(200, 'C') + "\n";
// 511 characters whose fourth field is too long, then a valid line as the
// second piece of the same line in the file.
const std::string longLineThenDataPiece = "0;A;B;" + std::string(505, 'c') + "9;P;Q;R\n";

// longLine is cut after 511 characters: 404 stand before the C's, so 107 of them are read and 106
// remain once the last is dropped; the other 93 form a piece with one field and add nothing. In
// longLineThenDataPiece the first read ends just after the 505 c's, too long for a field, and
// 9;P;Q;R is read as a line. \x1A and the 1 after it are separate literals, as the escape would
// otherwise take in the digit. Rows with an embedded NUL give their length so that the string does
// not end there.
const IndexCase indexCases[] = {
    {"AllComments", "# Tolvane image index\n#0000;A;B;C\n#\n", {}, {}, {}},
    {"EmptyFile", "", {}, {}, {}},
    {"CommentsAreSkipped", "# header\n0000;A;B;C\n# between\n0001;A;E;C\n", {"A"}, {"B", "E"}, {"C"}},
    {"BlankBeforeHashIsData", " #0;A;B;C\n", {"A"}, {"B"}, {"C"}},
    {"OnlyFirstCharacterMakesComment", "0;#A;B;C\n", {"#A"}, {"B"}, {"C"}},
    {"DoubleAndLeadingSeparators", "0003;;A;B;C\n;;0004;A;;D;;;C\n", {"A"}, {"B", "D"}, {"C"}},
    {"BlanksAfterSeparatorsMakeOtherNames", "0003; A; B; C\n0004;A;B;C\n", {" A", "A"}, {" B", "B"},
     {" C", "C"}},
    {"NoneWithBlankDiffersFromNone", "0; None; None;mitsumi\n1;None;None;mitsumi\n2; None;None;mitsumi\n",
     {" None", "None"}, {" None", "None"}, {"mitsumi"}},
    {"CaseCounts", "0;aha1542;ne2000;sbpcd\n1;AHA1542;NE2000;SBPCD\n2;aha1542;ne2000;sbpcd\n",
     {"aha1542", "AHA1542"}, {"ne2000", "NE2000"}, {"sbpcd", "SBPCD"}},
    {"CrLfGivesTheSameFieldsAsLf", "0;A;B;C\r\n1;D;E;F\r\n", {"A", "D"}, {"B", "E"}, {"C", "F"}},
    {"NothingAfterCtrlZ", "0;A;B;C\n\x1A" "1;D;E;F\n", {"A"}, {"B"}, {"C"}},
    {"CtrlZInsideLine", "0;A;B;CD\x1A" "1;D;E;F\n", {"A"}, {"B"}, {"C"}},
    {"LastLineWithoutLineEndLosesLastCharacter", "0;A;B;C1\n1;D;E;F1", {"A", "D"}, {"B", "E"},
     {"C1", "F"}},
    {"FileEndingInLineEndGivesEachLineOnce", "0;A;B;C\n1;A;B;C\n", {"A"}, {"B"}, {"C"}},
    {"FirstAppearanceOrder", "0;B;x;1\n1;A;y;1\n2;B;x;2\n3;C;z;1\n", {"B", "A", "C"}, {"x", "y", "z"},
     {"1", "2"}},
    {"LineLongerThanOneRead", longLine + "1;A;B;C\n", {std::string(200, 'S'), "A"},
     {std::string(200, 'E'), "B"}, {std::string(106, 'C'), "C"}},
    {"PieceOfLongLineIsALineOfItsOwn", longLineThenDataPiece, {"P"}, {"Q"}, {"R"}},
    {"LinesOutsideTheFormatAddNothing",
     "\n1;A;B\n" + std::string(256, 'n') + ";A;B;C\n3;C;D;E\n", {"C"}, {"D"}, {"E"}},
    {"FourthFieldOfOnlyTheLineEndAddsNothing", "2;A;B;\n3;C;D;E\n", {"C"}, {"D"}, {"E"}},
    {"FourthFieldCutByANulAddsNothing", std::string("2;A;B;X\0YZ\n3;C;D;E\n", 19), {"C"}, {"D"}, {"E"}},
    {"LastLineOfOneCharacterFourthFieldAddsNothing", "3;C;D;E\n4;A;B;C", {"C"}, {"D"}, {"E"}},
    {"EmptyFourthFieldsOnEveryLineLeaveEmptyLists", "1;A;B;\n2;C;D;\r\n3;E;F;", {}, {}, {}},
    {"FieldsOf255Fit", "0;" + std::string(255, 'a') + ";b;c\n1;a;b;" + std::string(255, 'c') + "\n",
     {std::string(255, 'a'), "a"}, {"b"}, {"c", std::string(255, 'c')}},
};

class ParseFileCases : public testing::TestWithParam<IndexCase> {};

TEST_P(ParseFileCases, FillsTheThreeLists) {
    const IndexCase& c = GetParam();
    TempCd cd;
    cd.writeIndex(c.contents);
    DriverLists lists;
    const long heapBefore = platform::heapOutstanding();

    // 1 means the file was read, even where it yields no entry, as with EmptyFile.
    EXPECT_EQ(disks::parseFile(indexDosPath), 1);
    EXPECT_EQ(lists.scsi(), c.scsi);
    EXPECT_EQ(lists.eth(), c.eth);
    EXPECT_EQ(lists.cd(), c.cd);
    EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * lists.entries())
        << "only the entries (text and node each) stay on the heap";
}

INSTANTIATE_TEST_SUITE_P(Table, ParseFileCases, testing::ValuesIn(indexCases),
                         disks_test::CaseName{});

TEST(ParseFile, EntriesAreBlocksOf256Bytes) {
    TempCd cd;
    cd.writeIndex("0;A;B;C\n");
    DriverLists lists;
    ASSERT_EQ(disks::parseFile(indexDosPath), 1);
    // Users of the lists may copy a whole 256-byte entry (checked under ASan).
    disks::DriverChoices& choices = disks::driverChoices();
    for (disks::SelectionList* list : {choices.scsiList.get(), choices.ethList.get(), choices.cdList.get()}) {
        const char* text = disks::listFirst(list);
        ASSERT_NE(text, nullptr);
        std::array<char, disks::fieldBufferSize> copy{};
        // Copies the whole block although the text has one letter; a block cut to the length of
        // the text would be read past its end here.
        std::memcpy(copy.data(), text, copy.size());
        EXPECT_EQ(copy[1], '\0');
    }
}

TEST(ParseFile, NamesAlreadyListedAreNotAddedAgain) {
    TempCd cd;
    cd.writeIndex("0;A;B;C\n1;Z;B;Y\n");
    DriverLists lists;
    for (const char* text : {"A", "Q"}) {
        // The block has the full field size, like parseFile's own entries, and a new one is taken
        // for each name because listAppend takes it over.
        platform::HeapBlock block = platform::heapTake(disks::fieldBufferSize);
        std::strcpy(block.get(), text);
        ASSERT_EQ(disks::listAppend(disks::driverChoices().scsiList.get(), block), 1);
    }
    ASSERT_EQ(disks::parseFile(indexDosPath), 1);
    // A keeps its old place and is not repeated; Z, the one new name, goes behind Q.
    EXPECT_EQ(lists.scsi(), (Texts{"A", "Q", "Z"}));
    EXPECT_EQ(lists.eth(), (Texts{"B"}));
    EXPECT_EQ(lists.cd(), (Texts{"C", "Y"}));
}

TEST(ParseFile, SecondReadOfSameIndexAddsNothing) {
    TempCd cd;
    cd.writeIndex("0;A;B;C\n1;D;B;C\n");
    DriverLists lists;
    ASSERT_EQ(disks::parseFile(indexDosPath), 1);
    ASSERT_EQ(disks::parseFile(indexDosPath), 1);
    EXPECT_EQ(lists.scsi(), (Texts{"A", "D"}));
    EXPECT_EQ(lists.eth(), (Texts{"B"}));
    EXPECT_EQ(lists.cd(), (Texts{"C"}));
}

TEST(ParseFile, UpperCaseNamesOnTheCdAreFound) {
    TempCd cd;
    // Written in upper case while parseFile is given the lower-case path, so the lookup has to
    // ignore case.
    cd.write("IMAGES/1.00/IMAGE.IDX", "0;A;B;C\n");
    DriverLists lists;
    EXPECT_EQ(disks::parseFile(indexDosPath), 1);
    EXPECT_EQ(lists.scsi(), (Texts{"A"}));
}

// Every heap request parseFile makes, failed in turn: the result is 0, and
// nothing but the entries appended before the failure stays on the heap.
TEST(ParseFile, EveryHeapFailureFailsAndLeaksNothing) {
    TempCd cd;
    cd.writeIndex("# comment\n0;A;B;C\n1;A;E;C\n2;S;E;D\n");
    long requests = 0;
    {
        // These lists end with the block, so the loop starts from empty lists just as this counted
        // run did.
        DriverLists lists;
        const long before = platform::heapRequests();
        ASSERT_EQ(disks::parseFile(indexDosPath), 1);
        requests = platform::heapRequests() - before;
    }
    // Two buffers for the whole run and four field buffers for each of the three data lines make
    // 14; a higher count shows that copies and nodes were counted too.
    ASSERT_GT(requests, 2 + 3 * 4);
    for (long nth = 1; nth <= requests; ++nth) {
        DriverLists lists;
        const long heapBefore = platform::heapOutstanding();
        // Set after the lists are built, so the count starts with parseFile's first request.
        platform::heapFailAt(static_cast<int>(nth));
        EXPECT_EQ(disks::parseFile(indexDosPath), 0) << "request " << nth;
        // Turned off before the next round builds its lists, which come from the same heap.
        platform::heapFailAt(0);
        EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * lists.entries()) << "request " << nth;
    }
}

TEST(ParseFile, FailureOnLaterLineKeepsWhatWasAppended) {
    TempCd cd;
    cd.writeIndex("0;A;B;C\n1;D;E;F\n");
    DriverLists lists;
    // Two buffers, then four field buffers and three copies with their nodes.
    platform::heapFailAt(2 + 4 + 6 + 1);
    // Request 13 is the first field buffer of the second line, so D, E and F are never reached,
    // while the entries of the first line are not taken back.
    EXPECT_EQ(disks::parseFile(indexDosPath), 0);
    platform::heapFailAt(0);
    EXPECT_EQ(lists.scsi(), (Texts{"A"}));
    EXPECT_EQ(lists.eth(), (Texts{"B"}));
    EXPECT_EQ(lists.cd(), (Texts{"C"}));
}

}  // namespace
