/*
 * Checks that scanImageNumber answers with the zero-based position of the first line whose second
 * to fourth fields equal the chosen names, with comments and rejected lines counted too. Each
 * table row is written as the index of a temporary CD, scanned, and compared by result, number and
 * heap balance. A separate test makes the heap requests of a scan fail in turn; that setting
 * outlasts the call, so it is turned off with heapFailAt(0) after each scan.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "case_name.h"
#include "cd_fixture.h"
#include "disks/image_index.h"
#include "platform/heap.h"

namespace {

using disks_test::indexDosPath;
using disks_test::TempCd;

// Also the value the scan must leave in the number when nothing matches, so a row's imageNumber
// can be compared directly in both outcomes.
constexpr int noMatch = -1;

// count lines before the match, alternating comments and data lines that
// match nothing.
std::string filler(int count) {
    std::string text;
    // Neither line can be the match, yet each takes a number: filler(9) fills 0 to 8, so the line
    // after it is number 9.
    for (int i = 0; i < count; ++i) text += i % 2 ? "# comment\n" : "0000;aha;wd8003;sbpcd\n";
    return text;
}

struct ScanCase {
    const char* name;
    std::string contents;
    const char* scsi;
    const char* eth;
    const char* cd;
    int imageNumber;  // noMatch when no line matches
};
[[maybe_unused]] void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.name; }

// Numbers go up to 32767, the largest std::int16_t: a match behind 32768 lines has no number and
// counts as no match. The row with 600 x's is 603 characters long and read in two pieces, so the
// next line is number 2. Rows with an embedded NUL give their length (10 and 8 characters, 18 in
// all), because a std::string made from the bare literal would stop at it.
const ScanCase scanCases[] = {
    {"FirstLineMatches", "0;A;B;C\n", "A", "B", "C", 0},
    {"CommentFirstThenMatch", "# Tolvane images\n0000;A;B;C\n", "A", "B", "C", 1},
    {"TwoMatchingLinesEarlierWins", "0;X;B;C\n1;A;B;C\n2;A;B;C\n", "A", "B", "C", 1},
    {"FirstFieldPlaysNoPart", "0042;A;B;C\n", "A", "B", "C", 0},
    {"Number9", filler(9) + "0;A;B;C\n", "A", "B", "C", 9},
    {"Number10", filler(10) + "0;A;B;C\n", "A", "B", "C", 10},
    {"Number99", filler(99) + "0;A;B;C\n", "A", "B", "C", 99},
    {"Number100", filler(100) + "0;A;B;C\n", "A", "B", "C", 100},
    {"Number1234", filler(1234) + "0;A;B;C\n", "A", "B", "C", 1234},
    {"LastNumberThatFits", filler(32767) + "0;A;B;C\n", "A", "B", "C", 32767},
    {"BeyondLastNumberIsNoMatch", filler(32768) + "0;A;B;C\n", "A", "B", "C", noMatch},
    {"BlankNoneMatchesBlankNone", "0;None;B;C\n1; None;B;C\n", " None", "B", "C", 1},
    {"NoneMatchesNone", "0; None;B;C\n1;None;B;C\n", "None", "B", "C", 1},
    {"BlankNoneDoesNotMatchNone", "0;None;None;C\n", " None", "None", "C", noMatch},
    {"EthernetFieldCompared", "0;A;X;C\n1;A;B;X\n2;A;B;C\n", "A", "B", "C", 2},
    {"CaseCounts", "0;a;B;C\n1;A;b;C\n2;A;B;c\n", "A", "B", "C", noMatch},
    {"CrLfLineEnds", "0;X;Y;Z\r\n1;A;B;C\r\n", "A", "B", "C", 1},
    {"LastLineWithoutLineEndLosesItsLastCharacter", "0;X;Y;Z\n1;A;B;CD", "A", "B", "C", 1},
    {"LastLineWithoutLineEndFullTextDoesNotMatch", "0;X;Y;Z\n1;A;B;CD", "A", "B", "CD", noMatch},
    {"ShortLineIsCountedAndMatchesNothing", "0;A;B\n1;A;B;C\n", "A", "B", "C", 1},
    {"RejectedLineMatchesNothingEvenIfItsStartDoes", "0;A;B\n", "A", "B", "", noMatch},
    {"FourthFieldOfOnlyTheLineEndMatchesNothing", "0;A;B;\n", "A", "B", "", noMatch},
    {"FourthFieldOfOnlyTheLineEndIsCounted", "0;A;B;\n1;A;B;C\n", "A", "B", "C", 1},
    {"FourthFieldCutByANulIsCountedAndMatchesNothing", std::string("0;A;B;C\0D\n1;A;B;C\n", 18), "A",
     "B", "C", 1},
    {"CutFourthFieldDoesNotMatchAnEmptyChoice", std::string("0;A;B;C\0D\n", 10), "A", "B", "", noMatch},
    {"LineLongerThanOneReadCountsTwice", "0;" + std::string(600, 'x') + "\n1;A;B;C\n", "A", "B", "C", 2},
    {"BlankBeforeHashIsExamined", " #;A;B;C\n", "A", "B", "C", 0},
    {"NothingAfterCtrlZ", "0;X;Y;Z\n\x1A" "1;A;B;C\n", "A", "B", "C", noMatch},
    {"EmptyFile", "", "A", "B", "C", noMatch},
    {"OnlyComments", "#0;A;B;C\n#1;A;B;C\n", "A", "B", "C", noMatch},
};

class ScanImageNumberCases : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanImageNumberCases, FindsTheFirstMatchingLine) {
    const ScanCase& c = GetParam();
    TempCd cd;
    cd.writeIndex(c.contents);
    const long heapBefore = platform::heapOutstanding();
    // A start value that is neither -1 nor a number expected by a row shows that the scan sets it
    // in both outcomes.
    std::int16_t imageNumber = 77;
    const disks::ScanResult result = disks::scanImageNumber(indexDosPath, c.scsi, c.eth, c.cd, imageNumber);
    EXPECT_EQ(result, c.imageNumber == noMatch ? disks::ScanResult::NoMatch : disks::ScanResult::Matched);
    EXPECT_EQ(imageNumber, c.imageNumber);
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, ScanImageNumberCases, testing::ValuesIn(scanCases),
                         disks_test::CaseName{});

// The four field buffers of every examined line come from the heap: failing
// any of them, on the first data line or a later one, ends the scan.
TEST(ScanImageNumber, HeapFailureIsOutOfMemoryAndLeaksNothing) {
    TempCd cd;
    cd.writeIndex("# comment\n0;X;Y;Z\n1;A;B;C\n");
    // The comment asks for no buffer and the two data lines for four each, so requests 1 to 4 fail
    // on the first and 5 to 8 on the second.
    for (int nth = 1; nth <= 8; ++nth) {
        const long heapBefore = platform::heapOutstanding();
        std::int16_t imageNumber = 5;
        platform::heapFailAt(nth);
        EXPECT_EQ(disks::scanImageNumber(indexDosPath, "A", "B", "C", imageNumber),
                  disks::ScanResult::OutOfMemory)
            << "request " << nth;
        platform::heapFailAt(0);
        EXPECT_EQ(imageNumber, -1);
        EXPECT_EQ(platform::heapOutstanding(), heapBefore);
    }
    std::int16_t imageNumber = 5;
    platform::heapFailAt(9);  // past the matching line
    EXPECT_EQ(disks::scanImageNumber(indexDosPath, "A", "B", "C", imageNumber), disks::ScanResult::Matched);
    platform::heapFailAt(0);
    EXPECT_EQ(imageNumber, 2);
}

}  // namespace
