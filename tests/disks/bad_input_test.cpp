/*
 * Feeds malformed contents, such as empty, binary, NUL-ridden and megabyte-long ones, to the index
 * parser, the image number scan and the version reader. Each row of one table is written to a
 * temporary CD and then read back through a DOS path. The checks look at what must hold whatever
 * the input: bounded text, a terminated buffer and a heap count explained by the list entries
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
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

// The fixed seed gives the same bytes on each run, so a failure can be repeated.
std::string binaryBytes(std::size_t count) {
    std::mt19937 random(20240601);
    std::string bytes(count, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string withSeparators(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i % 7 ? ";" : ";x";
    return text + "\n";
}

struct BadCase {
    const char* name;
    std::string contents;
};
[[maybe_unused]] void PrintTo(const BadCase& row, std::ostream* out) { *out << row.name; }

// Rows with NULs pass an explicit length, as the text would otherwise end at the first NUL.
const BadCase badCases[] = {
    {"Empty", ""},
    {"OnlyLineEnds", std::string(5000, '\n')},
    {"Binary", binaryBytes(256 * 1024)},
    {"NulBytes", std::string("0;A\0;B;C\n\0\0\0;;;\n0;\0A;B;C\n", 24)},
    {"NulInsideFourthField", std::string("0;A;B;C\0D\n", 10)},
    {"OneMegabyteLine", std::string(1024 * 1024, 'L') + "\n"},
    {"OneMegabyteLineOfFields", [] {
         std::string s;
         while (s.size() < 1024 * 1024) s += "0;A;B;C";
         return s + "\n";
     }()},
    {"ThousandsOfSeparators", std::string(20000, ';') + "\n" + withSeparators(20000)},
    {"CarriageReturnsOnly", std::string(3000, '\r')},
    {"NoLineEndAnywhere", "0;A;B;C;D;E;F;G;H"},
};

bool entriesFit(disks::SelectionList& list) {
    for (const char* t = listFirst(&list); t; t = listNext(&list))
        if (std::strlen(t) > disks::fieldBufferSize - 1) return false;
    return true;
}

class BadIndexCases : public testing::TestWithParam<BadCase> {};

TEST_P(BadIndexCases, ParseAndScanReadItSafely) {
    TempCd cd;
    cd.writeIndex(GetParam().contents);
    DriverLists lists;
    const long heapBefore = platform::heapOutstanding();

    EXPECT_EQ(disks::parseFile(indexDosPath), 1);
    // An entry accounts for two heap blocks, so 3 entries explain 6; a line that yields no entry
    // must leave nothing behind.
    EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * lists.entries());
    EXPECT_TRUE(entriesFit(*disks::driverChoices().scsiList));
    EXPECT_TRUE(entriesFit(*disks::driverChoices().ethList));
    EXPECT_TRUE(entriesFit(*disks::driverChoices().cdList));

    std::int16_t imageNumber = 0;
    const disks::ScanResult result = disks::scanImageNumber(indexDosPath, "A", "B", "C", imageNumber);
    EXPECT_TRUE(result == disks::ScanResult::Matched || result == disks::ScanResult::NoMatch);
    EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * lists.entries());
}

TEST_P(BadIndexCases, VersionFileReadSafely) {
    TempCd cd;
    cd.write("images/version", GetParam().contents);
    char line[disks::lineBufferSize];
    // Filled without a terminator, so the length check below holds only if the reader wrote a NUL
    // itself.
    std::memset(line, 'x', sizeof line);
    disks::readVersionText("X:\\images\\version", line, disks::lineBufferSize);
    EXPECT_LE(std::strlen(line), 4u);
}

INSTANTIATE_TEST_SUITE_P(Table, BadIndexCases, testing::ValuesIn(badCases),
                         disks_test::CaseName{});

}  // namespace
