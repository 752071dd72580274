// Which block devices the writer writes, as a function of what the kernel
// says about them, and how it names them in its messages.
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include "fixture/temp_dir.h"
#include "rawrite/device_decision.h"
#include "rawrite/device_facts.h"

namespace rawrite_test {
namespace {

using rawrite::DeviceFacts;
using rawrite::DeviceKind;
using rawrite::Verdict;
using testfixture::TempDir;

// One row of the device table: the facts as the kernel would give them, the prompt setting, and
// the exact verdict and reason that decideDevice must return. In these rows an empty reason goes
// with a verdict of write, and a refusal or a question carries its wording in full.
struct DecisionCase {
    const char* name;
    DeviceFacts facts;
    // True stands for a run with -n, where nobody can be asked. The same oversized stick is
    // refused with true (UsbStickWithN) and asked about with false (UsbStickAsked).
    bool noPrompt;
    Verdict verdict;
    const char* reason;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecisionCase. Without it a failure would show the row as raw bytes instead of its name.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class DeviceDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DeviceDecision, FollowsTheFacts) {
    const auto decision = rawrite::decideDevice(GetParam().facts, GetParam().noPrompt);
    EXPECT_EQ(decision.verdict, GetParam().verdict);
    // The reason is compared whole, so a joined one must keep its order: the size comes first,
    // then " and ", then what the device holds.
    EXPECT_EQ(decision.reason, GetParam().reason);
}

constexpr const char* fixedDisk = "it is a fixed disk, not a floppy";
constexpr const char* largeMedia = "it is removable media larger than a floppy";

// Rows for loop devices expect this wording and not largeMedia, since their facts have removable
// set to false.
constexpr const char* largerLoop = "it is larger than a floppy";
constexpr const char* partition = "it is a partition, and a floppy has none";

// Builds the facts of a row so that the row states just what matters to it. The path is fixed at
// /dev/sdb, which the DeviceLabel expectations rely on. The backing file stays empty even for loop
// rows, so their verdicts must follow from kind, size and signature.
DeviceFacts facts(DeviceKind kind, bool removable, std::uint64_t bytes, const char* model = "",
                  bool isPartition = false, const char* signature = "") {
    // Designated initializers must follow the order in which DeviceFacts declares its fields, so
    // reordering that struct breaks this line.
    return {.path = "/dev/sdb", .kind = kind, .removable = removable, .bytes = bytes, .model = model,
            .partition = isPartition, .backingFile = "", .signature = signature};
}

// The limit is 2'949'120 bytes (5760 sectors of 512): that size is written and 2'949'121 is
// refused or asked about. Being a partition or a fixed disk outranks size, so both are refused
// even at floppy size and even when asking is allowed. A signature counts against a small loop
// device but not against small removable media. Default facts count as a fixed disk, so knowing
// nothing leads to a refusal. No name generator is given, so googletest numbers these tests and a
// row added in the middle shifts the later numbers.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceDecision,
    ::testing::Values(
        DecisionCase{"FloppyDrive", facts(DeviceKind::floppyDrive, false, 1'474'560), true, Verdict::write, ""},
        DecisionCase{"FloppyDriveWithoutDisk", facts(DeviceKind::floppyDrive, false, 0), true, Verdict::write, ""},
        // A loop device is judged by its size and what it holds, as media are.
        DecisionCase{"FloppySizedLoopDevice", facts(DeviceKind::loop, false, 1'474'560), true, Verdict::write, ""},
        DecisionCase{"LoopDeviceOfTheLargestFloppy", facts(DeviceKind::loop, false, 2'949'120), true,
                     Verdict::write, ""},
        DecisionCase{"LargeLoopDeviceWithN", facts(DeviceKind::loop, false, 500'000'000'000), true, Verdict::refuse,
                     largerLoop},
        DecisionCase{"LoopDeviceJustOverAFloppyAsked", facts(DeviceKind::loop, false, 2'949'121), false,
                     Verdict::ask, largerLoop},
        DecisionCase{"LoopDeviceHoldingAPartitionTable",
                     facts(DeviceKind::loop, false, 1'474'560, "", false, "an MBR partition table"), true,
                     Verdict::refuse, "it holds an MBR partition table"},
        DecisionCase{"LargeLoopDeviceHoldingADiskImageAsked",
                     facts(DeviceKind::loop, false, 52'428'800, "", false, "a qcow2 disk image"), false,
                     Verdict::ask, "it is larger than a floppy and it holds a qcow2 disk image"},
        DecisionCase{"UsbStickHoldingAPartitionTableAsked",
                     facts(DeviceKind::other, true, 16'008'609'792, "", false, "a GPT partition table"), false,
                     Verdict::ask, "it is removable media larger than a floppy and it holds a GPT partition table"},
        // A diskette is a floppy whatever an earlier use left on it.
        DecisionCase{"UsbFloppyWhateverItHeld",
                     facts(DeviceKind::other, true, 1'474'560, "", false, "an MBR partition table"), true,
                     Verdict::write, ""},
        // A partition is never written: a floppy has none.
        DecisionCase{"PartitionOfARemovableDisk", facts(DeviceKind::other, true, 2'097'152, "", true), false,
                     Verdict::refuse, partition},
        DecisionCase{"PartitionOfALoopDevice", facts(DeviceKind::loop, false, 1'048'576, "", true), false,
                     Verdict::refuse, partition},
        DecisionCase{"UsbFloppy144", facts(DeviceKind::other, true, 1'474'560, "USB-FDU"), true, Verdict::write, ""},
        DecisionCase{"UsbFloppy288", facts(DeviceKind::other, true, 2'949'120), true, Verdict::write, ""},
        DecisionCase{"UsbFloppyWithoutDisk", facts(DeviceKind::other, true, 0), true, Verdict::write, ""},
        DecisionCase{"UsbStickWithN", facts(DeviceKind::other, true, 16'008'609'792, "Cruzer Blade"), true,
                     Verdict::refuse, largeMedia},
        DecisionCase{"UsbStickAsked", facts(DeviceKind::other, true, 16'008'609'792, "Cruzer Blade"), false,
                     Verdict::ask, largeMedia},
        DecisionCase{"JustOverAFloppy", facts(DeviceKind::other, true, 2'949'121), true, Verdict::refuse,
                     largeMedia},
        DecisionCase{"FixedDisk", facts(DeviceKind::other, false, 500'107'862'016, "WDC WD5000AAKX"), true,
                     Verdict::refuse, fixedDisk},
        DecisionCase{"FixedDiskEvenAsked", facts(DeviceKind::other, false, 500'107'862'016), false,
                     Verdict::refuse, fixedDisk},
        DecisionCase{"FixedDiskOfFloppySize", facts(DeviceKind::other, false, 1'474'560), false, Verdict::refuse,
                     fixedDisk},
        DecisionCase{"NothingKnown", DeviceFacts{}, false, Verdict::refuse, fixedDisk}));

// The counterpart of DecisionCase for a plain file as the target, where existence, size and
// signature are all the facts there are.
struct FileCase {
    const char* name;
    rawrite::FileFacts facts;
    bool noPrompt;
    Verdict verdict;
    const char* reason;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileDecision : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileDecision, FollowsTheFacts) {
    // The file rows go through decideFile, which shares the Verdict type with decideDevice but
    // words the size reason for a file.
    const auto decision = rawrite::decideFile(GetParam().facts, GetParam().noPrompt);
    EXPECT_EQ(decision.verdict, GetParam().verdict);
    EXPECT_EQ(decision.reason, GetParam().reason);
}

// A missing file is written, since nothing can be lost. Size and signature count separately: the
// 196'624 byte qcow2 image is far below the limit and is still refused, and the 52'428'800 byte
// VMDK image gives both reasons joined. The lambda turns the row's name into the test's name, so
// names here must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, FileDecision,
    ::testing::Values(
        FileCase{"Missing", {.exists = false, .bytes = 0, .signature = ""}, true, Verdict::write, ""},
        FileCase{"AnOldFloppy", {.exists = true, .bytes = 1'474'560, .signature = ""}, true, Verdict::write, ""},
        FileCase{"TheLargestFloppy", {.exists = true, .bytes = 2'949'120, .signature = ""}, true, Verdict::write, ""},
        FileCase{"LargerWithN", {.exists = true, .bytes = 2'949'121, .signature = ""}, true, Verdict::refuse,
                 "it is a file larger than a floppy"},
        FileCase{"LargerAsked", {.exists = true, .bytes = 52'428'800, .signature = ""}, false, Verdict::ask,
                 "it is a file larger than a floppy"},
        FileCase{"SmallDiskImageWithN", {.exists = true, .bytes = 196'624, .signature = "a qcow2 disk image"}, true,
                 Verdict::refuse, "it holds a qcow2 disk image"},
        FileCase{"LargeDiskImageAsked",
                 {.exists = true, .bytes = 52'428'800, .signature = "a VMDK disk image"}, false, Verdict::ask,
                 "it is a file larger than a floppy and it holds a VMDK disk image"}),
    [](const ::testing::TestParamInfo<FileCase>& row) { return row.param.name; });

// The three labels cover the optional parts: all present, no model, and a size of 0. An absent
// part goes together with its comma, so a drive without a disk reads "A: (/dev/sdb, USB-FDU)" and
// not "0 bytes".
TEST(DeviceLabel, NamesPathSizeAndModel) {
    EXPECT_EQ(rawrite::deviceLabel("A:", facts(DeviceKind::other, false, 500'107'862'016, "WDC WD5000AAKX")),
              "A: (/dev/sdb, 500 GB, WDC WD5000AAKX)");
    EXPECT_EQ(rawrite::deviceLabel("B:", facts(DeviceKind::other, true, 7'803'174'912)), "B: (/dev/sdb, 7.8 GB)");
    EXPECT_EQ(rawrite::deviceLabel("A:", facts(DeviceKind::other, true, 0, "USB-FDU")), "A: (/dev/sdb, USB-FDU)");
}

// Units step by 1000, not 1024: 1'474'560 / 1'000'000 is 1.47, shown as 1.5 MB. The decimal stands
// for small values such as 2.0 TB and is dropped for larger ones, as in 16 GB here and 500 GB in
// the label test.
TEST(SizeText, DecimalUnits) {
    EXPECT_EQ(rawrite::sizeText(512), "512 bytes");
    EXPECT_EQ(rawrite::sizeText(1'474'560), "1.5 MB");
    EXPECT_EQ(rawrite::sizeText(16'008'609'792), "16 GB");
    EXPECT_EQ(rawrite::sizeText(2'000'398'934'016), "2.0 TB");
}

// sysfs as the kernel lays it out for one major:minor, in a made-up tree.
class DeviceFactsTree : public ::testing::Test {
protected:
    // Lays out a whole disk under its major:minor name. The sector count is in units of 512 bytes,
    // as sysfs gives it whatever the device's own block size. Each value gets the newline that
    // sysfs attributes end with, so the reader has to strip it.
    void disk(const std::string& node, const std::string& removable, const std::string& sectors,
              const std::string& model) {
        dir_.write("sys/dev/block/" + node + "/removable", removable + "\n");
        dir_.write("sys/dev/block/" + node + "/size", sectors + "\n");
        dir_.write("sys/dev/block/" + node + "/device/model", model + "\n");
    }
    // Points the reader at the made-up tree in place of /sys. The device number selects the entry,
    // so 8 and 16 lead to sys/dev/block/8:16, while the path is a label that no test here creates.
    DeviceFacts read(const char* path, unsigned major, unsigned minor) {
        return rawrite::readDeviceFacts(path, ::makedev(major, minor), dir_.file("sys"));
    }
    // googletest makes a new fixture object for each test, so no tree is seen by another test.
    TempDir dir_;
};

TEST_F(DeviceFactsTree, ReadsADisk) {
    disk("8:16", "0", "976773168", "WDC WD5000AAKX  ");
    const auto got = read("/dev/sdb", 8, 16);
    EXPECT_EQ(got.kind, DeviceKind::other);
    EXPECT_FALSE(got.removable);
    // 976'773'168 sectors times 512 is 500'107'862'016 bytes.
    EXPECT_EQ(got.bytes, 500'107'862'016u);
    EXPECT_EQ(got.model, "WDC WD5000AAKX") << "blanks at the end trimmed";
}

// A partition's directory sits inside its disk's, which has the removable
// flag and the model; the size is the partition's own.
TEST_F(DeviceFactsTree, APartitionTakesItsDisksFlagAndModel) {
    disk("8:32", "1", "31266816", "Cruzer Blade");
    // The partition's directory gets neither a removable flag nor a model, so the values expected
    // below can come from the disk's directory alone.
    dir_.write("sys/dev/block/8:32/sdc1/partition", "1\n");
    dir_.write("sys/dev/block/8:32/sdc1/size", "2048\n");
    // The kernel links 8:33 to the partition's directory; a made-up tree
    // can put it there with a symbolic link too.
    std::filesystem::create_directory_symlink(dir_.path() / "sys/dev/block/8:32/sdc1",
                                              dir_.path() / "sys/dev/block/8:33");
    const auto got = read("/dev/sdc1", 8, 33);
    EXPECT_TRUE(got.removable);
    // The disk has 31'266'816 sectors and the partition 2048, so taking the disk's size by mistake
    // would give 16'008'609'792 here instead of 1'048'576.
    EXPECT_EQ(got.bytes, 2048u * 512);
    EXPECT_EQ(got.model, "Cruzer Blade");
}

TEST_F(DeviceFactsTree, APartitionSaysItIsOne) {
    disk("8:32", "1", "31266816", "Cruzer Blade");
    // This device number and the subsystem link below describe the enclosing directory as a block
    // device, which is what makes the directories inside it partitions.
    dir_.write("sys/dev/block/8:32/dev", "8:32\n");
    dir_.makeDir("sys/class/block");
    // The link's target ends in "block". The NVMe test below has the same layout with a target
    // ending in "nvme", and there the inner device must count as whole.
    std::filesystem::create_directory_symlink(dir_.path() / "sys/class/block", dir_.path() / "sys/dev/block/8:32/subsystem");
    dir_.write("sys/dev/block/8:32/sdc1/partition", "1\n");
    dir_.write("sys/dev/block/8:32/sdc1/size", "4096\n");
    // A device inside a disk's directory without the attribute is a part of
    // that disk all the same.
    dir_.write("sys/dev/block/8:32/sdc2/size", "4096\n");
    std::filesystem::create_directory_symlink(dir_.path() / "sys/dev/block/8:32/sdc1",
                                              dir_.path() / "sys/dev/block/8:33");
    std::filesystem::create_directory_symlink(dir_.path() / "sys/dev/block/8:32/sdc2",
                                              dir_.path() / "sys/dev/block/8:34");
    EXPECT_TRUE(read("/dev/sdc1", 8, 33).partition);
    EXPECT_TRUE(read("/dev/sdc2", 8, 34).partition);
    // The disk itself has the same dev and subsystem entries, but the directory around it is no
    // device, so it must not be taken for a partition.
    EXPECT_FALSE(read("/dev/sdc", 8, 32).partition);
}

// An NVMe disk's directory sits below its controller's, which has a device
// number of its own but is a character device: the disk is whole.
TEST_F(DeviceFactsTree, ADiskBelowACharacterDeviceIsWhole) {
    dir_.write("sys/devices/nvme/nvme0/dev", "241:0\n");
    dir_.makeDir("sys/class/nvme");
    std::filesystem::create_directory_symlink(dir_.path() / "sys/class/nvme",
                                              dir_.path() / "sys/devices/nvme/nvme0/subsystem");
    dir_.write("sys/devices/nvme/nvme0/nvme0n1/size", "976773168\n");
    dir_.write("sys/devices/nvme/nvme0/nvme0n1/removable", "0\n");
    // Nothing else in this test makes sys/dev/block, and creating the link below throws when its
    // parent directory is missing.
    std::filesystem::create_directories(dir_.path() / "sys/dev/block");
    // The entry is a link into sys/devices, as in the real sysfs. The controller's directory is
    // reached only by following it: the parent of the link's own name is sys/dev/block.
    std::filesystem::create_directory_symlink(dir_.path() / "sys/devices/nvme/nvme0/nvme0n1",
                                              dir_.path() / "sys/dev/block/259:0");
    const auto got = read("/dev/nvme0n1", 259, 0);
    EXPECT_FALSE(got.partition);
    // The verdict would be refuse for a partition too, so it is the reason that shows the disk was
    // judged as a whole one.
    EXPECT_EQ(rawrite::decideDevice(got, false).reason, "it is a fixed disk, not a floppy");
}

TEST_F(DeviceFactsTree, FloppyByItsMajorAndLoopByItsDriver) {
    // No entry for 2:0 has been written, so the major number alone must settle this.
    EXPECT_EQ(read("/dev/fd0", 2, 0).kind, DeviceKind::floppyDrive);
    disk("7:3", "0", "2880", "");
    EXPECT_EQ(read("/dev/loop3", 7, 3).kind, DeviceKind::other) << "an unbound loop device";
    // The backing file is what tells a bound loop device. Until it exists the device reads as
    // other and, with its removable flag at 0, would be refused as a fixed disk even at 2880
    // sectors, a floppy's size.
    dir_.write("sys/dev/block/7:3/loop/backing_file", "/srv/floppy.img\n");
    EXPECT_EQ(read("/dev/loop3", 7, 3).kind, DeviceKind::loop);
}

// An absent sysfs entry is no error: the path is kept, the rest stays at values that lead to a
// refusal, and this holds even though asking is allowed.
TEST_F(DeviceFactsTree, NoEntryReadsAsFixed) {
    const auto got = read("/dev/sdz", 8, 240);
    EXPECT_EQ(got.path, "/dev/sdz");
    EXPECT_FALSE(got.removable);
    EXPECT_EQ(rawrite::decideDevice(got, false).verdict, Verdict::refuse);
}

}  // namespace
}  // namespace rawrite_test
