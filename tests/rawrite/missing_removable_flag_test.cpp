// A disk whose sysfs entry has no removable flag is taken for a fixed disk
// and refused, even at a floppy's size: the writer only writes media the
// kernel calls removable. A real loop device, shown through a made-up sysfs
// entry without the loop driver's folder, is the disk; it needs root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "system_tools.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

// Bound to its backing file for the test's lifetime.
class BoundLoop {
public:
    explicit BoundLoop(const fs::path& backing) {
        const auto losetup = tool("losetup");
        if (!losetup) return;
        const ChildResult result = runTool(*losetup, {"--find", "--show", backing.string()});
        if (result.exitCode != 0) return;
        device_ = result.out.substr(0, result.out.find('\n'));
        losetup_ = *losetup;
    }
    BoundLoop(const BoundLoop&) = delete;
    BoundLoop& operator=(const BoundLoop&) = delete;
    ~BoundLoop() {
        if (!device_.empty()) runTool(losetup_, {"--detach", device_});
    }
    const std::string& device() const { return device_; }

private:
    std::string device_, losetup_;
};

struct FlagCase {
    const char* name;
    const char* removable;  // nullptr: the entry has no such file
    int exitCode;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class RemovableFlag : public ::testing::TestWithParam<FlagCase> {};

TEST_P(RemovableFlag, OnlyAFlagOfOneMakesADiskWritable) {
    const FlagCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
    if (!tool("losetup")) GTEST_SKIP() << "no losetup";
    TempDir dir;
    const std::string image = patternBytes(floppyBytes, 13);
    writeFile(dir.path() / "image.img", image);
    writeFile(dir.path() / "disk.bin", std::string(floppyBytes, '\x55'));
    const BoundLoop loop(dir.path() / "disk.bin");
    if (loop.device().empty()) GTEST_SKIP() << "no loop device to be had";

    struct stat st {};
    ASSERT_EQ(::stat(loop.device().c_str(), &st), 0);
    const fs::path node = dir.path() / "sys/dev/block" /
                          (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
    writeFile(node / "size", "2880\n");  // a 1.44 MB floppy's sectors
    writeFile(node / "device/model", "USB-FDU\n");
    if (c.removable != nullptr) writeFile(node / "removable", std::string(c.removable) + "\n");

    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", (dir.path() / "image.img").string(), "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", loop.device()}, {"RAWRITE_TEST_SYSFS", (dir.path() / "sys").string()}};
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    const std::string start = readFile(loop.device(), floppyBytes);
    if (c.exitCode == 0) {
        EXPECT_TRUE(sameBytes(start, image)) << "not written";
    } else {
        EXPECT_EQ(result.err, "rawrite: refusing to write A: (" + loop.device() +
                                  ", 1.5 MB, USB-FDU): it is a fixed disk, not a floppy\n");
        EXPECT_TRUE(sameBytes(start, std::string(floppyBytes, '\x55'))) << "a fixed disk was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, RemovableFlag,
                         ::testing::Values(FlagCase{"NoFlagFile", nullptr, 11}, FlagCase{"EmptyFlag", "", 11},
                                           FlagCase{"FlagZero", "0", 11}, FlagCase{"FlagOne", "1", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rawrite_test
