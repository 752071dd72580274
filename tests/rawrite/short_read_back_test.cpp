// A target that becomes shorter between the write and the read-back (a
// medium pulled, a file cut by someone else) ends the verify at once with
// "it ends at byte N" and exit code 7; it never reads on and on at its end.
// The writer is held as the verify begins, the target cut, then let go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "held_writer.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;

// The file being verified: a file target is written under a temporary name
// beside it and takes its own name only once it is verified.
fs::path fileBeingVerified(const testfixture::TempDir& dir) {
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with(".a.img.")) return entry.path();
    return dir.path() / "a.img";
}

class ShortReadBack : public ::testing::TestWithParam<std::uintmax_t> {};

TEST_P(ShortReadBack, EndsWithWhereTheTargetEnds) {
    const std::uintmax_t cutTo = GetParam();
    testfixture::TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 17));
    HeldWriter writer(dir, {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"},
                      {"DOS_DRIVE_A=" + dir.file("a.img")}, "verify", 0);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.held()) << dir.read("held-err");
    const fs::path target = fileBeingVerified(dir);
    ASSERT_EQ(fs::file_size(target), floppyBytes) << "written whole before the verify";
    fs::resize_file(target, cutTo);
    const int exitCode = writer.release();
    ASSERT_NE(exitCode, -1) << "the verify did not end at the target's end";
    const std::string said = dir.read("held-err");
    EXPECT_EQ(exitCode, 7) << said;
    EXPECT_NE(said.find("it ends at byte " + std::to_string(cutTo)), std::string::npos) << said;
}

// Nothing left, within the first block, just past it, the last byte missing.
INSTANTIATE_TEST_SUITE_P(CutTo, ShortReadBack, ::testing::Values(0, 1000, 300000, floppyBytes - 1),
                         [](const auto& test) { return "Bytes" + std::to_string(test.param); });

}  // namespace
}  // namespace rawrite_test
