// The writer against real block devices: loop devices over files in a
// temporary directory. They need root and the loop driver; elsewhere the
// tests skip.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

std::optional<std::string> tool(std::string_view name) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = std::string{dir} + std::string{name};
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

ChildResult runTool(const std::string& path, std::vector<std::string> args) {
    ChildRun run;
    run.args = std::move(args);
    run.args.insert(run.args.begin(), path);
    return runChild(run);
}

// A loop device over a file, detached again at the end.
class LoopDevice {
public:
    explicit LoopDevice(const fs::path& backing) {
        const auto losetup = tool("losetup");
        if (!losetup) return;
        const ChildResult result = runTool(*losetup, {"--find", "--show", backing.string()});
        if (result.exitCode != 0) return;
        device_ = result.out.substr(0, result.out.find('\n'));
        losetup_ = *losetup;
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice() {
        if (!device_.empty()) runTool(losetup_, {"--detach", device_});
    }
    const std::string& device() const { return device_; }

private:
    std::string device_;
    std::string losetup_;
};

// A file system mounted on a directory, unmounted at the end. The tests mount
// read-only: a writable ext4 mount goes on writing its group descriptors in
// the background, so the device's bytes would change without the writer.
class Mount {
public:
    Mount(std::vector<std::string> options, const std::string& source, const fs::path& on) : on_(on) {
        const auto mount = tool("mount");
        if (!mount) return;
        options.push_back(source);
        options.push_back(on.string());
        mounted_ = runTool(*mount, options).exitCode == 0;
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() {
        if (const auto umount = tool("umount"); mounted_ && umount) runTool(*umount, {on_.string()});
    }
    bool mounted() const { return mounted_; }

private:
    fs::path on_;
    bool mounted_ = false;
};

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
    Mount mount({"-o", "loop,ro"}, file.string(), dir_.path() / "mnt");
    if (!mount.mounted()) GTEST_SKIP() << "cannot mount here";
    const std::string before = readFile(file);
    const ChildResult result = write(file.string());
    EXPECT_EQ(result.exitCode, 5) << result.err;
    EXPECT_NE(result.err.find("mounted"), std::string::npos) << result.err;
    EXPECT_TRUE(sameBytes(readFile(file), before));
}

}  // namespace
}  // namespace rawrite_test
