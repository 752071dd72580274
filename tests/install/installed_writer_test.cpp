// The installed writer writes an image into an image file standing in for
// the floppy drive, and verifies it, whichever way the drive is written.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "install/installed_tree.h"
#include "rawrite/child_run.h"
#include "fixture/temp_dir.h"

namespace installtest {
namespace {

// Builds a patterned image in a temporary folder, runs the installed writer on it as a child
// process with the drive variable pointing at a second file, then reads both files back whole and
// compares them. The round trip runs once for each spelling of the drive. A file that cannot be
// opened reads as empty, so a floppy file the writer never made fails the comparison.
std::vector<char> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class InstalledWriter : public testing::TestWithParam<const char*> {};

TEST_P(InstalledWriter, WritesAndVerifiesAnImageToAFile) {
    testfixture::TempDir dir;
    const fs::path image = dir.path() / "rescue.img";
    const fs::path floppy = dir.path() / "floppy.img";
    {
        std::vector<char> bytes(1'474'560);
        // Adding the sector number makes neighbouring sectors differ, so a shifted or repeated
        // sector shows: byte 0 is 0, byte 512 is (3584 + 1) & 0xFF = 1.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
        // The temporary stream closes at the end of this statement, so the image is on disk before
        // the child starts.
        std::ofstream(image, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    rawrite_test::ChildRun run;
    run.args = {(installRoot / "usr/bin/tolvane-rawrite").string(), "-f", image.string(), "-d", GetParam(), "-n"};
    run.env["DOS_DRIVE_A"] = floppy.string();
    const auto result = rawrite_test::runChild(run);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("wrote and verified 1474560 bytes"), std::string::npos) << result.out;
    EXPECT_TRUE(readAll(floppy) == readAll(image)) << "the floppy file differs from the image";
}

INSTANTIATE_TEST_SUITE_P(DriveForms, InstalledWriter, testing::Values("A:", "A", "a:"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             // Test names may not hold a colon, so "A:" becomes "AColon" and stays
                             // distinct from "A".
                             std::string name;
                             for (const char c : std::string(p.param)) name += c == ':' ? std::string("Colon") : std::string(1, c);
                             return name;
                         });

}  // namespace
}  // namespace installtest
