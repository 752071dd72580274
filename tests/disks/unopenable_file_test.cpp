// The three readers of the CD's files (the index, its scan for an image
// number, the version file) where the file cannot be opened: missing, a
// folder in its place, or a drive that is not there. Each fails in its own
// way, leaves its result empty and keeps nothing on the heap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "cd_fixture.h"
#include "disks/image_index.h"
#include "driver_lists.h"
#include "fixture/scoped_env.h"
#include "platform/heap.h"

namespace {

using disks_test::DriverLists;
using disks_test::TempCd;

enum class Reader { Index, Scan, Version };
void PrintTo(Reader r, std::ostream* os) {
    *os << (r == Reader::Index ? "index" : r == Reader::Scan ? "scan" : "version");
}

struct Situation {
    const char* name;
    const char* drive;  // the drive of the DOS path; the CD is X
    bool folderInItsPlace;
};
void PrintTo(const Situation& s, std::ostream* os) { *os << s.name; }

constexpr std::array situations{
    Situation{"Missing", "X", false},
    Situation{"FolderInItsPlace", "X", true},
    Situation{"NoLetter", "1", false},
    Situation{"UnmappedDrive", "Q", false},  // DOS_DRIVE_Q set empty
    Situation{"NotALetter", "?", false},
};

const char* hostPart(Reader r) { return r == Reader::Version ? "images/version" : disks_test::indexHostPart; }

std::string dosPath(Reader r, const Situation& s) {
    return std::string(s.drive) + (r == Reader::Version ? ":\\images\\version" : ":\\images\\1.00\\image.idx");
}

class UnopenableFile : public testing::TestWithParam<std::tuple<Reader, Situation>> {};

TEST_P(UnopenableFile, FailsWithNothingReadAndNothingKept) {
    const auto [reader, situation] = GetParam();
    TempCd cd;
    testfixture::ScopedEnv noQ("DOS_DRIVE_Q", "");  // an empty value takes the drive away
    if (situation.folderInItsPlace) std::filesystem::create_directories(cd.host(hostPart(reader)));
    const std::string path = dosPath(reader, situation);
    DriverLists lists;
    const long heapBefore = platform::heapOutstanding();

    switch (reader) {
    case Reader::Index:
        EXPECT_EQ(disks::parseFile(path.c_str()), 0);
        EXPECT_EQ(lists.entries(), 0);
        break;
    case Reader::Scan: {
        std::int16_t imageNumber = 5;
        EXPECT_EQ(disks::scanImageNumber(path.c_str(), "A", "B", "C", imageNumber),
                  disks::ScanResult::CannotOpen);
        EXPECT_EQ(imageNumber, -1);
        break;
    }
    case Reader::Version: {
        std::array<char, disks::lineBufferSize> line{};
        line.fill('x');
        EXPECT_FALSE(disks::readVersionText(path.c_str(), line.data(), disks::lineBufferSize));
        EXPECT_STREQ(line.data(), "");
        break;
    }
    }
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, UnopenableFile,
                         testing::Combine(testing::Values(Reader::Index, Reader::Scan, Reader::Version),
                                          testing::ValuesIn(situations)),
                         [](const auto& row) {
                             const Reader r = std::get<0>(row.param);
                             const char* reader = r == Reader::Index ? "Index" : r == Reader::Scan ? "Scan" : "Version";
                             return std::string(reader) + std::get<1>(row.param).name;
                         });

// Both files folders at once: each reader still fails on its own file.
TEST(UnopenableFiles, FoldersInPlaceOfBothFiles) {
    TempCd cd;
    std::filesystem::create_directories(cd.host(disks_test::indexHostPart));
    std::filesystem::create_directories(cd.host("images/version"));
    DriverLists lists;
    const long heapBefore = platform::heapOutstanding();
    EXPECT_EQ(disks::parseFile(disks_test::indexDosPath), 0);
    std::int16_t imageNumber = 0;
    EXPECT_EQ(disks::scanImageNumber(disks_test::indexDosPath, "A", "B", "C", imageNumber),
              disks::ScanResult::CannotOpen);
    char line[disks::lineBufferSize];
    EXPECT_FALSE(disks::readVersionText("X:\\images\\version", line, disks::lineBufferSize));
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

}  // namespace
