// Finding the floppy drives over made-up sysfs trees: each case lays out
// /sys/block as the kernel would for one machine.
#include "platform/floppy_drives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/temp_dir.h"

namespace {

using testfixture::TempDir;

// Each machine is built as a small directory tree in a TempDir, and the code under test gets that
// tree's root in place of the real sysfs. A BlockDevice becomes one directory with up to three
// attribute files, and a MachineCase pairs a set of them with the expected answers. The
// parameterised test builds the tree first, then asks for the ordered list of floppies and for the
// picks for A and B. A separate test passes a root that does not exist.
struct BlockDevice {
    std::string name;
    std::string removable;  // "" leaves the file out
    std::string sectors;    // "" leaves the file out
    std::string model;      // "" leaves the file out
};

// driveA is /dev/fd0 even when floppies is empty, whereas driveB is empty unless there are two.
struct MachineCase {
    const char* name;
    std::vector<BlockDevice> devices;
    std::vector<std::string> floppies;
    std::string driveA;
    std::string driveB;
};

void PrintTo(const MachineCase& c, std::ostream* os) { *os << c.name; }

class FloppyDrives : public ::testing::TestWithParam<MachineCase> {
protected:
    // The bare sys/block directory is made first, so a case without devices still has a directory
    // to read. What comes back is the root above block, not block itself.
    std::string sysfs() {
        dir_.makeDir("sys/block");
        for (const auto& device : GetParam().devices) {
            const std::string base = "sys/block/" + device.name;
            dir_.makeDir(base);
            // Sysfs attributes end in a newline, so the reader must cope with one here too.
            if (!device.removable.empty()) dir_.write(base + "/removable", device.removable + "\n");
            if (!device.sectors.empty()) dir_.write(base + "/size", device.sectors + "\n");
            if (!device.model.empty()) dir_.write(base + "/device/model", device.model + "\n");
        }
        return dir_.file("sys");
    }
    TempDir dir_;
};

TEST_P(FloppyDrives, AreFoundInOrder) {
    const std::string root = sysfs();
    EXPECT_EQ(platform::floppyDrives(root), GetParam().floppies);
    EXPECT_EQ(platform::defaultFloppyDrive('A', root), GetParam().driveA);
    EXPECT_EQ(platform::defaultFloppyDrive('B', root), GetParam().driveB);
}

const BlockDevice fixedDisk{"sda", "0", "976773168", "WDC WD5000AAKX"};
// Removable like a floppy, so size and model have to rule it out: 31266816 sectors of 512 bytes
// are about 16 GB.
const BlockDevice usbStick{"sdb", "1", "31266816", "Cruzer Blade"};
const BlockDevice usbFloppy{"sdc", "1", "2880", "USB-FDU"};  // 1.44 MB
const BlockDevice nvme{"nvme0n1", "0", "1000215216", ""};

// Listing order does not decide the result: sdc, fd1, fd0 gives fd0, fd1, sdc, and sdb precedes
// sdaa although plain string order would reverse them. With no model, 5760 sectors is accepted and
// 5761 refused. Size 0 or no size file still counts for a removable drive, while removable 0
// refuses even 2880 sectors.
INSTANTIATE_TEST_SUITE_P(
    Machines, FloppyDrives,
    ::testing::Values(
        MachineCase{"NoBlockDevicesAtAll", {}, {}, "/dev/fd0", ""},
        MachineCase{"FixedDisksOnly", {fixedDisk, nvme}, {}, "/dev/fd0", ""},
        MachineCase{"BuiltInDrive", {{"fd0", "1", "2880", ""}, fixedDisk}, {"/dev/fd0"}, "/dev/fd0", ""},
        MachineCase{"BuiltInDrivesBeforeUsb",
                    {usbFloppy, {"fd1", "1", "0", ""}, {"fd0", "1", "2880", ""}},
                    {"/dev/fd0", "/dev/fd1", "/dev/sdc"},
                    "/dev/fd0",
                    "/dev/fd1"},
        MachineCase{"OneUsbFloppy", {fixedDisk, usbFloppy}, {"/dev/sdc"}, "/dev/sdc", ""},
        MachineCase{"TwoUsbFloppies",
                    {fixedDisk, {"sdd", "1", "1440", "Floppy Drive"}, usbFloppy},
                    {"/dev/sdc", "/dev/sdd"},
                    "/dev/sdc",
                    "/dev/sdd"},
        MachineCase{"UsbStickIsNoFloppy", {fixedDisk, usbStick}, {}, "/dev/fd0", ""},
        MachineCase{"UsbStickBesideAFloppy", {fixedDisk, usbStick, usbFloppy}, {"/dev/sdc"}, "/dev/sdc", ""},
        MachineCase{"DriveWithoutDisk", {fixedDisk, {"sdb", "1", "0", "UF0001"}}, {"/dev/sdb"}, "/dev/sdb", ""},
        MachineCase{"DriveWithoutSizeFile", {{"sdb", "1", "", ""}}, {"/dev/sdb"}, "/dev/sdb", ""},
        MachineCase{"FloppyModelOfOddSize", {{"sdb", "1", "1000", "TEAC USB FDD"}}, {"/dev/sdb"}, "/dev/sdb", ""},
        MachineCase{"FixedDiskOfFloppySize", {{"sdb", "0", "2880", ""}}, {}, "/dev/fd0", ""},
        MachineCase{"AllFourFloppySizes",
                    {{"sdb", "1", "1440", ""}, {"sdc", "1", "2400", ""}, {"sdd", "1", "2880", ""},
                     {"sde", "1", "5760", ""}, {"sdf", "1", "5761", ""}},
                    {"/dev/sdb", "/dev/sdc", "/dev/sdd", "/dev/sde"},
                    "/dev/sdb",
                    "/dev/sdc"},
        MachineCase{"KernelOrderPastZ",
                    {{"sdaa", "1", "2880", ""}, {"sdb", "1", "2880", ""}},
                    {"/dev/sdb", "/dev/sdaa"},
                    "/dev/sdb",
                    "/dev/sdaa"}));

TEST(FloppyDrivesNoSysfs, MissingTreeFindsNone) {
    TempDir dir;
    EXPECT_TRUE(platform::floppyDrives(dir.file("no-such-sys")).empty());
    // A has a fallback name, while C gets an empty one.
    EXPECT_EQ(platform::defaultFloppyDrive('A', dir.file("no-such-sys")), "/dev/fd0");
    EXPECT_EQ(platform::defaultFloppyDrive('C', dir.file("no-such-sys")), "");
}

}  // namespace
