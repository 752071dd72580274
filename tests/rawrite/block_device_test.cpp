// The writer against real block devices: loop devices over files in a
// temporary directory, also shown as other disks by a made-up sysfs tree.
// They need root and the loop driver; elsewhere the tests skip.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "child_run.h"
#include "system_tools.h"
#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

class BlockDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
        if (!tool("losetup")) GTEST_SKIP() << "no losetup";
        writeFile(dir_.path() / "image.img", patternBytes(floppyBytes, 5));
    }

    // A loop device of the given size, or a skip when the machine has none.
    std::unique_ptr<LoopDevice> loopOf(std::size_t bytes, const char* name) {
        writeFile(dir_.path() / name, std::string(bytes, '\x55'));
        auto loop = std::make_unique<LoopDevice>(dir_.path() / name);
        return loop;
    }

    ChildResult write(const std::string& target) {
        ChildRun run;
        run.args = {TOLVANE_RAWRITE, "-f", (dir_.path() / "image.img").string(), "-d", "A:", "-n"};
        run.env["DOS_DRIVE_A"] = target;
        return runChild(run);
    }

    std::string deviceStart(const std::string& device, std::size_t bytes) {
        std::string data = readFile(device);
        return data.substr(0, bytes);
    }

    TempDir dir_;
};

TEST_F(BlockDeviceTest, WritesAndVerifiesDevice) {
    const auto loop = loopOf(2 * floppyBytes, "disk.bin");
    if (loop->device().empty()) GTEST_SKIP() << "no loop device to be had";
    const ChildResult result = write(loop->device());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("wrote and verified 1474560 bytes"), std::string::npos) << result.out;
    const std::string all = readFile(loop->device());
    ASSERT_EQ(all.size(), 2 * floppyBytes);
    EXPECT_TRUE(sameBytes(all.substr(0, floppyBytes), patternBytes(floppyBytes, 5)));
    // Only the start of the device is written.
    EXPECT_TRUE(sameBytes(all.substr(floppyBytes), std::string(floppyBytes, '\x55')));
}

// The read-back comes from the medium either way: past the cache, or
// through it after it was dropped, as on a device that refuses the former.
// Every byte is compared, also in a last sector the image fills only in part.
struct ReadBackCase {
    const char* name;
    bool throughCache;
    std::size_t imageBytes;
    const char* corruptAt;  // the byte flipped in what is read back, or none
    int exitCode;
    const char* said;  // in the output on success, in the error else
};

void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.name; }

const ReadBackCase readBackCases[] = {
    {"PastCache", false, floppyBytes, nullptr, 0, "wrote and verified 1474560 bytes"},
    {"ThroughCache", true, floppyBytes, nullptr, 0, "wrote and verified 1474560 bytes"},
    {"PastCachePartSector", false, floppyBytes - 100, nullptr, 0, "wrote and verified 1474460 bytes"},
    {"PastCacheLastByteDiffers", false, floppyBytes, "1474559", 8, "first difference at byte 1474559"},
    {"ThroughCacheLastByteDiffers", true, floppyBytes, "1474559", 8, "first difference at byte 1474559"},
    {"PastCachePartSectorDiffers", false, floppyBytes - 100, "1474459", 8, "first difference at byte 1474459"},
    {"PastCacheFirstByteDiffers", false, floppyBytes, "0", 8, "first difference at byte 0 (0x0)"},
};

class DeviceReadBack : public ::testing::TestWithParam<ReadBackCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
        if (!tool("losetup")) GTEST_SKIP() << "no losetup";
    }
    TempDir dir_;
};

TEST_P(DeviceReadBack, ComparesEveryByteFromTheMedium) {
    const ReadBackCase& c = GetParam();
    const std::string image = patternBytes(c.imageBytes, 9);
    writeFile(dir_.path() / "image.img", image);
    writeFile(dir_.path() / "disk.bin", std::string(2 * floppyBytes, '\x55'));
    const LoopDevice loop(dir_.path() / "disk.bin");
    if (loop.device().empty()) GTEST_SKIP() << "no loop device to be had";
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", (dir_.path() / "image.img").string(), "-d", "A:", "-n"};
    run.env["DOS_DRIVE_A"] = loop.device();
    if (c.throughCache) run.env["RAWRITE_TEST_THROUGH_CACHE"] = "1";
    if (c.corruptAt != nullptr) run.env["RAWRITE_TEST_CORRUPT_READBACK"] = c.corruptAt;
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string& told = c.exitCode == 0 ? result.out : result.err;
    EXPECT_NE(told.find(c.said), std::string::npos) << told;
    // The image went out whole either way; only the read-back was flipped.
    EXPECT_TRUE(sameBytes(readFile(loop.device(), c.imageBytes), image));
}

INSTANTIATE_TEST_SUITE_P(Ways, DeviceReadBack, ::testing::ValuesIn(readBackCases),
                         [](const ::testing::TestParamInfo<ReadBackCase>& p) { return std::string(p.param.name); });

TEST_F(BlockDeviceTest, RefusesDeviceTooSmall) {
    const auto loop = loopOf(floppyBytes / 2, "small.bin");
    if (loop->device().empty()) GTEST_SKIP() << "no loop device to be had";
    const ChildResult result = write(loop->device());
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("does not fit"), std::string::npos) << result.err;
    EXPECT_TRUE(sameBytes(readFile(loop->device()), std::string(floppyBytes / 2, '\x55')));
}

TEST_F(BlockDeviceTest, RefusesMountedDevice) {
    const auto mke2fs = tool("mke2fs");
    if (!mke2fs) GTEST_SKIP() << "no mke2fs";
    const auto loop = loopOf(2 * floppyBytes, "fs.bin");
    if (loop->device().empty()) GTEST_SKIP() << "no loop device to be had";
    ASSERT_EQ(runTool(*mke2fs, {"-q", "-F", loop->device()}).exitCode, 0);
    fs::create_directory(dir_.path() / "mnt");
    // Read-only: a writable ext4 mount goes on writing its group descriptors
    // in the background, so the device's bytes would change without the writer.
    Mount mount({"-o", "ro"}, loop->device(), dir_.path() / "mnt");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount here";
    const std::string before = readFile(loop->device());
    const ChildResult result = write(loop->device());
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(result.err.find("mounted"), std::string::npos) << result.err;
    EXPECT_TRUE(sameBytes(readFile(loop->device()), before));
}

TEST_F(BlockDeviceTest, RefusesLoopMountedImageFile) {
    const auto mke2fs = tool("mke2fs");
    if (!mke2fs) GTEST_SKIP() << "no mke2fs";
    const fs::path file = dir_.path() / "floppy.img";
    writeFile(file, std::string(2 * floppyBytes, '\0'));
    ASSERT_EQ(runTool(*mke2fs, {"-q", "-F", file.string()}).exitCode, 0);
    fs::create_directory(dir_.path() / "mnt");
    Mount mount({"-o", "loop,ro"}, file.string(), dir_.path() / "mnt");  // read-only, as above
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount here";
    const std::string before = readFile(file);
    const ChildResult result = write(file.string());
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(result.err.find("mounted"), std::string::npos) << result.err;
    EXPECT_TRUE(sameBytes(readFile(file), before));
}

}  // namespace
}  // namespace rawrite_test

namespace rawrite_test {
namespace {

// A real loop device that a made-up sysfs tree shows as something else: a
// fixed disk or a USB stick. What the writer decides from those facts is
// then carried out on a device that is safe to write.
struct DisguiseCase {
    const char* name;
    const char* removable;
    const char* sectors;
    const char* model;
    bool noPrompt;
    const char* input;  // the lines typed, for the prompts without -n
    int exitCode;
    const char* errorLine;  // "{dev}" stands for the device; unused on success
    bool partition;         // the tree shows it as a partition of that disk
};

void PrintTo(const DisguiseCase& c, std::ostream* out) { *out << c.name; }

class DisguisedDevice : public ::testing::TestWithParam<DisguiseCase> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
        if (!tool("losetup")) GTEST_SKIP() << "no losetup";
        writeFile(dir_.path() / "image.img", patternBytes(floppyBytes, 7));
        writeFile(dir_.path() / "disk.bin", std::string(2 * floppyBytes, '\x55'));
        loop_ = std::make_unique<LoopDevice>(dir_.path() / "disk.bin");
        if (loop_->device().empty()) GTEST_SKIP() << "no loop device to be had";
    }

    // The tree's entry for the loop device's major:minor, without the loop
    // driver's directory, so it reads as the disk the case describes.
    std::string sysfsFor(const DisguiseCase& c) {
        struct stat st {};
        EXPECT_EQ(::stat(loop_->device().c_str(), &st), 0);
        const fs::path node = dir_.path() / "sys/dev/block" /
                              (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
        // A partition's disk, one up, has the removable flag and the model.
        const fs::path disk = c.partition ? node.parent_path() : node;
        writeFile(disk / "removable", std::string(c.removable) + "\n");
        writeFile(node / "size", std::string(c.sectors) + "\n");
        writeFile(disk / "device/model", std::string(c.model) + "\n");
        if (c.partition) writeFile(node / "partition", "1\n");
        return (dir_.path() / "sys").string();
    }

    TempDir dir_;
    std::unique_ptr<LoopDevice> loop_;
};

constexpr const char* disk500 = "976773168";  // 500 GB in 512-byte sectors
constexpr const char* stick16 = "31266816";   // 16 GB

TEST_P(DisguisedDevice, IsWrittenOnlyAsTheFactsAllow) {
    const DisguiseCase& c = GetParam();
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", (dir_.path() / "image.img").string(), "-d", "A:"};
    if (c.noPrompt) run.args.push_back("-n");
    run.env["DOS_DRIVE_A"] = loop_->device();
    run.env["RAWRITE_TEST_SYSFS"] = sysfsFor(c);
    run.input = Input::text;
    run.inputText = c.input;
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string start = readFile(loop_->device(), floppyBytes);
    if (c.exitCode == 0) {
        EXPECT_TRUE(sameBytes(start, patternBytes(floppyBytes, 7))) << "not written";
        return;
    }
    std::string expected = c.errorLine;
    if (const auto at = expected.find("{dev}"); at != std::string::npos) expected.replace(at, 5, loop_->device());
    EXPECT_EQ(result.err, expected);
    EXPECT_TRUE(sameBytes(start, std::string(floppyBytes, '\x55'))) << "a refused device was written";
}

INSTANTIATE_TEST_SUITE_P(
    Disguises, DisguisedDevice,
    ::testing::Values(
        DisguiseCase{"FixedDiskRefused", "0", disk500, "WDC WD5000AAKX", true, "", 11,
                     "rawrite: refusing to write A: ({dev}, 500 GB, WDC WD5000AAKX): it is a fixed disk, not a "
                     "floppy\n", false},
        DisguiseCase{"FixedDiskRefusedWhateverTheAnswer", "0", disk500, "WDC WD5000AAKX", false, "\nyes\n", 11,
                     "rawrite: refusing to write A: ({dev}, 500 GB, WDC WD5000AAKX): it is a fixed disk, not a "
                     "floppy\n", false},
        DisguiseCase{"UsbStickRefusedWithN", "1", stick16, "Cruzer Blade", true, "", 11,
                     "rawrite: refusing to write A: ({dev}, 16 GB, Cruzer Blade): it is removable media larger "
                     "than a floppy\n", false},
        DisguiseCase{"UsbStickWrittenAfterYes", "1", stick16, "Cruzer Blade", false, "\nyes\n", 0, "", false},
        DisguiseCase{"UsbStickKeptAfterNo", "1", stick16, "Cruzer Blade", false, "\nno\n", 11,
                     "rawrite: not writing A: ({dev}, 16 GB, Cruzer Blade): the answer was not yes\n", false},
        DisguiseCase{"UsbStickKeptWithoutAnswer", "1", stick16, "Cruzer Blade", false, "\n", 9,
                     "rawrite: aborted: no answer at the prompt\n", false},
        DisguiseCase{"UsbFloppyWrittenAtOnce", "1", "2880", "USB-FDU", true, "", 0, "", false},
        // A partition of 2 MB on a large USB disk: its own size is a floppy's,
        // yet it is a part of a disk.
        DisguiseCase{"PartitionOfAUsbDiskRefused", "1", "4096", "Cruzer Blade", false, "\nyes\n", 11,
                     "rawrite: refusing to write A: ({dev}, 2.1 MB, Cruzer Blade): it is a partition, and a floppy has "
                     "none\n",
                     true}),
    [](const ::testing::TestParamInfo<DisguiseCase>& row) { return row.param.name; });

}  // namespace
}  // namespace rawrite_test
