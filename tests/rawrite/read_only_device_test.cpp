// A device that takes no writes (a read-only loop device) is a target the
// writer cannot use (4), said as such, and nothing on it changes. Needs root
// and the loop driver; elsewhere the test skips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;

std::string losetupPath() {
    for (const char* p : {"/usr/sbin/losetup", "/sbin/losetup"})
        if (::access(p, X_OK) == 0) return p;
    return {};
}

TEST(ReadOnlyDevice, IsATargetThatCannotBeWritten) {
    const std::string losetup = losetupPath();
    if (losetup.empty() || ::geteuid() != 0) GTEST_SKIP() << "needs root and losetup";
    testfixture::TempDir dir;
    const fs::path backing = dir.path() / "backing.img";
    const std::string before = patternBytes(floppyBytes, 5);
    writeFile(backing, before);
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 9));
    ChildRun attach;
    attach.args = {losetup, "--read-only", "--find", "--show", backing.string()};
    const ChildResult attached = runChild(attach);
    if (attached.exitCode != 0) GTEST_SKIP() << "no loop device: " << attached.err;
    const std::string device = attached.out.substr(0, attached.out.find('\n'));

    ChildRun write;
    write.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
    write.env = {{"DOS_DRIVE_A", device}};
    const ChildResult result = runChild(write);
    ChildRun detach;
    detach.args = {losetup, "--detach", device};
    runChild(detach);

    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find("cannot open A: (" + device + ") for writing: it is read-only"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("damaged"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(backing), before);
}

}  // namespace
}  // namespace rawrite_test
