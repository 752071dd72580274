// What a Make Disks run on the sample CD writes into a folder, as an
// emulator and the FAT tools see it: the boot floppy boots a PC and names
// its image and the drivers chosen in the dialogs; the root and rescue
// floppies are FAT file systems with their labels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixture/temp_dir.h"
#include "rawrite/child_run.h"
#include "pty/make_disks_run.h"

namespace {

namespace fs = std::filesystem;
using namespace ptytest;
using namespace makedisks;

constexpr auto emulatorDeadline = std::chrono::seconds(120);  // a slow machine without acceleration

// A PC with the floppy as drive A, no display, COM1 into a file, and the
// debug-exit device the boot sector ends the emulator through.
rawrite_test::ChildResult bootFloppy(const fs::path& floppy, const fs::path& serial) {
    rawrite_test::ChildRun run;
    run.args = {"/usr/bin/qemu-system-i386",
                "-display", "none",
                "-monitor", "none",
                "-no-reboot",
                "-boot", "a",
                "-drive", "file=" + floppy.string() + ",format=raw,if=floppy,readonly=on",
                "-serial", "file:" + serial.string(),
                "-device", "isa-debug-exit,iobase=0xf4,iosize=0x01"};
    run.deadline = emulatorDeadline;
    return rawrite_test::runChild(run);
}

rawrite_test::ChildResult listFloppy(const fs::path& floppy) {
    rawrite_test::ChildRun run;
    run.args = {"/usr/bin/mdir", "-i", floppy.string(), "::"};
    run.env["MTOOLS_SKIP_CHECK"] = "1";
    return rawrite_test::runChild(run);
}

class WrittenFloppies : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/bin/qemu-system-i386", X_OK) != 0) GTEST_SKIP() << "no qemu-system-i386 (qemu-system-x86)";
        if (::access("/usr/bin/mdir", X_OK) != 0) GTEST_SKIP() << "no mdir (mtools)";
        fs::create_directory(floppies());
        PtyOptions o;
        o.argv = {TOLVANE_BINARY};
        o.env = baseEnvironment(dir_.path());
        o.env.push_back("DOS_DRIVE_D=" + (fs::path(TOLVANE_BUILD_DIR) / "sample-cd").string());
        o.env.push_back("DOS_DRIVE_A=" + floppies().string() + "/");
        o.cwd = dir_.path().string();
        PtySession pty(std::move(o));
        ASSERT_TRUE(pty.started());
        ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", stepMs)) << pty.screenText();
        chooseSecondCdRom(pty);
        writeAllThreeAndExit(pty);
    }
    fs::path floppies() const { return dir_.path() / "floppies"; }

    testfixture::TempDir dir_;
};

TEST_F(WrittenFloppies, BootFloppyBootsAndNamesItsDrivers) {
    const fs::path serial = dir_.path() / "com1.txt";
    const auto result = bootFloppy(floppies() / "boot0011.img", serial);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut) << "the emulator did not end: " << readFile(serial);
    // The boot sector's own exit value, 0x10, comes back as (0x10 << 1) | 1.
    EXPECT_EQ(result.exitCode, 33) << result.err;
    EXPECT_EQ(readFile(serial), "Tolvane boot image 0011: SCSI None, Ethernet None, CD-ROM Mitsumi LU005S\r\n");
}

TEST_F(WrittenFloppies, RootAndRescueListWithTheirLabels) {
    for (const auto& [file, label] : {std::pair{"rootdisk.img", "TOLV_ROOT"}, std::pair{"rescue.img", "TOLV_RESCUE"}}) {
        const auto result = listFloppy(floppies() / file);
        EXPECT_EQ(result.exitCode, 0) << file << ": " << result.err;
        EXPECT_NE(result.out.find(std::string("Volume in drive : is ") + label), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("README   TXT"), std::string::npos) << result.out;
    }
}

}  // namespace
