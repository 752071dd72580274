// A loop device as the floppy is judged as removable media is: one of a
// floppy's size is written at once; a larger one, or one holding a
// partition table, only after a yes (with -n never); a partition never,
// for a floppy has none. And a device another writer holds is named so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "held_writer.h"
#include "system_tools.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

// sfdisk's script for the backing file; empty for none.
struct LoopCase {
    const char* name;
    std::uintmax_t bytes;
    const char* table;     // an sfdisk script written to the backing file, or none
    bool firstPartition;   // the target is the loop device's first partition
    bool noPrompt;
    const char* input;     // the lines typed without -n
    int exitCode;
    const char* errorHas;  // "{dev}" is the target; empty on success
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uintmax_t mb200 = 200ull * 1024 * 1024;
constexpr const char* mbr = "label: dos\nstart=2048, size=2048, type=83\n";
constexpr const char* gpt = "label: gpt\nstart=2048, size=2048\n";

const LoopCase loopCases[] = {
    {"FloppySizedWritten", floppyBytes, nullptr, false, true, "", 0, ""},
    {"LargestFloppySizeWritten", 2'949'120, nullptr, false, true, "", 0, ""},
    {"LargeRefusedWithN", mb200, nullptr, false, true, "", 11,
     "rawrite: refusing to write A: ({dev}, 210 MB): it is larger than a floppy\n"},
    {"LargeWrittenAfterYes", mb200, nullptr, false, false, "\nyes\n", 0, ""},
    {"LargeKeptAfterNo", mb200, nullptr, false, false, "\nno\n", 11,
     "rawrite: not writing A: ({dev}, 210 MB): the answer was not yes\n"},
    {"MbrRefusedWithN", 2'949'120, mbr, false, true, "", 11,
     "rawrite: refusing to write A: ({dev}, 2.9 MB): it holds an MBR partition table\n"},
    {"GptRefusedWithN", 2'949'120, gpt, false, true, "", 11,
     "rawrite: refusing to write A: ({dev}, 2.9 MB): it holds a GPT partition table\n"},
    {"MbrWrittenAfterYes", 2'949'120, mbr, false, false, "\nyes\n", 0, ""},
    {"PartitionRefusedWhateverTheAnswer", 8 * 1024 * 1024, mbr, true, false, "\nyes\n", 11,
     "rawrite: refusing to write A: ({dev}, 1.0 MB): it is a partition, and a floppy has none\n"},
};

class LoopTarget : public ::testing::TestWithParam<LoopCase> {
protected:
    void SetUp() override {
        if (const auto why = whyNoLoopDevices()) GTEST_SKIP() << *why;
        writeFile(dir_.path() / "image.img", patternBytes(floppyBytes, 13));
    }
    TempDir dir_;
};

// The node of a loop device's first partition, made when the kernel did
// not read the table at once.
std::string firstPartitionOf(const std::string& device) {
    const std::string partition = device + "p1";
    if (!fs::exists(partition)) {
        if (const auto partx = tool("partx")) runTool(*partx, {"--add", device});
    }
    return fs::exists(partition) ? partition : std::string{};
}

TEST_P(LoopTarget, IsWrittenOnlyAsAFloppyWouldBe) {
    const LoopCase& c = GetParam();
    const fs::path backing = dir_.path() / "disk.bin";
    { std::ofstream{backing}; }
    fs::resize_file(backing, c.bytes);
    if (c.table != nullptr) {
        const auto sfdisk = tool("sfdisk");
        if (!sfdisk) GTEST_SKIP() << "no sfdisk";
        ChildRun partition;
        partition.args = {*sfdisk, "--quiet", backing.string()};
        partition.input = Input::text;
        partition.inputText = c.table;
        ASSERT_EQ(runChild(partition).exitCode, 0);
    }
    const std::string before = readFile(backing, 4 * 1024 * 1024);
    const LoopDevice loop(backing, c.firstPartition);
    if (loop.device().empty()) GTEST_SKIP() << "no loop device to be had";
    const std::string target = c.firstPartition ? firstPartitionOf(loop.device()) : loop.device();
    if (target.empty()) GTEST_SKIP() << "the kernel made no partition device";

    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir_.file("image.img"), "-d", "A:"};
    if (c.noPrompt) run.args.push_back("-n");
    run.env["DOS_DRIVE_A"] = target;
    run.input = Input::text;
    run.inputText = c.input;
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.exitCode == 0) {
        EXPECT_TRUE(sameBytes(readFile(target, floppyBytes), patternBytes(floppyBytes, 13))) << "not written";
        return;
    }
    std::string expected = c.errorHas;
    if (const auto at = expected.find("{dev}"); at != std::string::npos) expected.replace(at, 5, target);
    EXPECT_EQ(result.err, expected);
    EXPECT_TRUE(sameBytes(readFile(backing, 4 * 1024 * 1024), before)) << "a refused device was written";
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoopTarget, ::testing::ValuesIn(loopCases),
                         [](const ::testing::TestParamInfo<LoopCase>& row) { return std::string(row.param.name); });

TEST(DeviceInUse, ASecondWriterIsToldAnotherProgramHoldsIt) {
    if (const auto why = whyNoLoopDevices()) GTEST_SKIP() << *why;
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 14));
    writeFile(dir.path() / "disk.bin", std::string(floppyBytes, '\x55'));
    const LoopDevice loop(dir.path() / "disk.bin");
    if (loop.device().empty()) GTEST_SKIP() << "no loop device to be had";
    const HeldWriter first(dir, {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"},
                           {"DOS_DRIVE_A=" + loop.device()});
    ASSERT_TRUE(first.held()) << dir.read("held-err");

    ChildRun second;
    second.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
    second.env["DOS_DRIVE_A"] = loop.device();
    const ChildResult result = runChild(second);
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_EQ(result.err, "rawrite: refusing to write A: (" + loop.device() + "): it is in use by another program\n");
}

}  // namespace
}  // namespace rawrite_test

namespace rawrite_test {
namespace {

// A disk whose partition is mounted is named so, with where it is mounted,
// even after a yes to writing the disk with its table.
TEST(DeviceInUse, ADiskWithAMountedPartitionSaysWhere) {
    if (const auto why = whyNoLoopDevices()) GTEST_SKIP() << *why;
    const auto sfdisk = tool("sfdisk");
    const auto mke2fs = tool("mke2fs");
    if (!sfdisk || !mke2fs) GTEST_SKIP() << "no sfdisk or mke2fs";
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 15));
    const fs::path backing = dir.path() / "disk.bin";
    { std::ofstream{backing}; }
    fs::resize_file(backing, 2'949'120);
    ChildRun partition;
    partition.args = {*sfdisk, "--quiet", backing.string()};
    partition.input = Input::text;
    partition.inputText = "label: dos\nstart=2048, size=2048, type=83\n";
    ASSERT_EQ(runChild(partition).exitCode, 0);
    const LoopDevice loop(backing, true);
    if (loop.device().empty()) GTEST_SKIP() << "no loop device to be had";
    const std::string first = firstPartitionOf(loop.device());
    if (first.empty()) GTEST_SKIP() << "the kernel made no partition device";
    ASSERT_EQ(runTool(*mke2fs, {"-q", "-F", first}).exitCode, 0);
    fs::create_directory(dir.path() / "mnt");
    const Mount mount({"-o", "ro"}, first, dir.path() / "mnt");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount here";

    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:"};
    run.env["DOS_DRIVE_A"] = loop.device();
    run.input = Input::text;
    run.inputText = "\nyes\n";
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_EQ(result.err, "rawrite: refusing to write A: (" + loop.device() + "): a partition of it is mounted on " +
                              dir.file("mnt") + "; unmount it first\n");
}

}  // namespace
}  // namespace rawrite_test
