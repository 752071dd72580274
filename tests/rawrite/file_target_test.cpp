// An image file as the floppy: one of a floppy's size is replaced at once;
// one that is larger, or that holds a virtual machine's disk or a partition
// table, only after a yes (with -n never). It is replaced whole, keeping its
// mode and owner, and a name that is a symbolic link keeps leading to it.
// The disks are made by the real tools (qemu-img, sfdisk).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "rawrite/disk_signature.h"
#include "system_tools.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

// Makes the disk at path; a reason to skip when the tool is missing.
using MakeDisk = std::function<std::optional<std::string>(const fs::path& path)>;

// Gives no value on success and otherwise the reason to skip. The size is that of the virtual
// disk, not of the file: qcow2 allocates as it is written, so a 2M image stays below the floppy
// limit.
std::optional<std::string> qemuImage(const fs::path& path, const std::string& format, const std::string& size) {
    const auto qemuImg = tool("qemu-img");
    if (!qemuImg) return "no qemu-img";
    const ChildResult made = runTool(*qemuImg, {"create", "-q", "-f", format, path.string(), size});
    // A qemu-img built without a format leads to a skipped test, not a failed one.
    if (made.exitCode != 0) return "qemu-img cannot make " + format + ": " + made.err;
    return std::nullopt;
}

// Makes a file of zeros of the given size and lets sfdisk write a table into it from the script.
// Like qemuImage, it returns the reason when that can't be done.
std::optional<std::string> partitioned(const fs::path& path, const std::string& script, std::uintmax_t bytes) {
    const auto sfdisk = tool("sfdisk");
    if (!sfdisk) return "no sfdisk";
    { std::ofstream{path}; }
    // resize_file works only on a file that exists, hence the empty one made just before.
    fs::resize_file(path, bytes);
    ChildRun run;
    run.args = {*sfdisk, "--quiet", path.string()};
    // sfdisk reads its script from standard input, which would otherwise be /dev/null.
    run.input = Input::text;
    run.inputText = script;
    if (runChild(run).exitCode != 0) return "sfdisk failed";
    return std::nullopt;
}

struct DiskCase {
    const char* name;
    MakeDisk make;
    // This is the wording for a file target. The loop device test uses only the part from "it
    // holds" on, so each reason must contain those words.
    const char* reason;  // why it is asked about
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }

// The partitioned disks are 2'949'120 bytes, the largest size that still passes as a floppy, so
// their signature is the only reason given. That is 5760 sectors: the partition ends at sector
// 4096 and leaves room for the second GPT at the end of the disk.
const std::vector<DiskCase> diskCases{
    {"Qcow2", [](const fs::path& p) { return qemuImage(p, "qcow2", "2M"); }, "it holds a qcow2 disk image"},
    // A virtual machine's disk of 50 MB, as large as such disks start.
    {"LargeQcow2", [](const fs::path& p) {
         auto why = qemuImage(p, "qcow2", "50M");
         // The new qcow2 file is small whatever its virtual size, so it is stretched to 50'000'000
         // bytes to bring in the size reason as well.
         if (!why) fs::resize_file(p, 50 * 1000 * 1000);
         return why;
     },
     "it is a file larger than a floppy and it holds a qcow2 disk image"},
    {"Vmdk", [](const fs::path& p) { return qemuImage(p, "vmdk", "2M"); }, "it holds a VMDK disk image"},
    {"Vdi", [](const fs::path& p) { return qemuImage(p, "vdi", "2M"); }, "it holds a VDI disk image"},
    {"DynamicVhd", [](const fs::path& p) { return qemuImage(p, "vpc", "2M"); }, "it holds a VHD disk image"},
    {"Vhdx", [](const fs::path& p) { return qemuImage(p, "vhdx", "2M"); },
     "it is a file larger than a floppy and it holds a VHDX disk image"},
    {"Mbr", [](const fs::path& p) { return partitioned(p, "label: dos\nstart=2048, size=2048, type=83\n", 2'949'120); },
     "it holds an MBR partition table"},
    {"Gpt", [](const fs::path& p) { return partitioned(p, "label: gpt\nstart=2048, size=2048\n", 2'949'120); },
     "it holds a GPT partition table"},
};

class DiskAsFile : public ::testing::TestWithParam<DiskCase> {
protected:
    // A skip in SetUp keeps the test body from running, so the bodies can count on both the image
    // and the disk being there.
    void SetUp() override {
        writeFile(dir_.path() / "image.img", patternBytes(floppyBytes, 21));
        if (const auto why = GetParam().make(dir_.path() / "a.img")) GTEST_SKIP() << *why;
    }
    // Runs the writer with the disk as drive A:. The input is what a person would type, one line
    // for each question.
    ChildResult write(bool noPrompt, const char* input) {
        ChildRun run;
        run.args = {TOLVANE_RAWRITE, "-f", dir_.file("image.img"), "-d", "A:"};
        if (noPrompt) run.args.push_back("-n");
        run.env["DOS_DRIVE_A"] = dir_.file("a.img");
        run.input = Input::text;
        run.inputText = input;
        return runChild(run);
    }
    TempDir dir_;
};

TEST_P(DiskAsFile, IsRefusedWithN) {
    const std::string before = readFile(dir_.path() / "a.img");
    const ChildResult result = write(true, "");
    EXPECT_EQ(result.exitCode, 11) << result.err;
    // The whole of standard error is compared, so a second message would fail the test too.
    EXPECT_EQ(result.err, "rawrite: refusing to write A: (" + dir_.file("a.img") + "): " + GetParam().reason + "\n");
    EXPECT_TRUE(sameBytes(readFile(dir_.path() / "a.img"), before)) << "the disk was changed";
}

TEST_P(DiskAsFile, IsKeptAfterNo) {
    const std::string before = readFile(dir_.path() / "a.img");
    // The empty line answers the request to insert the diskette, and "no" answers the question
    // about the disk.
    const ChildResult result = write(false, "\nno\n");
    EXPECT_EQ(result.exitCode, 11) << result.err;
    EXPECT_NE(result.out.find(GetParam().reason + std::string("; everything on it is lost.\nType yes")),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(sameBytes(readFile(dir_.path() / "a.img"), before)) << "the disk was changed";
}

TEST_P(DiskAsFile, IsReplacedAfterYes) {
    const ChildResult result = write(false, "\nyes\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The whole content is compared, so the result must also have the image's length: the 50 MB
    // disk has to come out at 1'474'560 bytes, with nothing of the old file behind it.
    EXPECT_TRUE(sameBytes(readFile(dir_.path() / "a.img"), patternBytes(floppyBytes, 21)));
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskAsFile, ::testing::ValuesIn(diskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& row) { return std::string(row.param.name); });

// The same disks attached as loop devices are asked about as well.
class DiskAsLoopDevice : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskAsLoopDevice, IsRefusedWithN) {
    // Checked first, so that no disk is made when it couldn't be attached anyway.
    if (const auto why = whyNoLoopDevices()) GTEST_SKIP() << *why;
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 22));
    if (const auto why = GetParam().make(dir.path() / "disk.bin")) GTEST_SKIP() << *why;
    const std::string before = readFile(dir.path() / "disk.bin");
    // Must stay in scope until the writer has run and the backing file has been compared.
    const LoopDevice loop(dir.path() / "disk.bin");
    if (loop.device().empty()) GTEST_SKIP() << "no loop device to be had";
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
    run.env["DOS_DRIVE_A"] = loop.device();
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 11) << result.err;
    const std::string reason = GetParam().reason;
    // The size is worded differently for a device and for a file, so only the signature part is
    // compared. From "it is a file larger than a floppy and it holds a qcow2 disk image" this
    // leaves "it holds a qcow2 disk image".
    const std::string signature = reason.substr(reason.find("it holds"));
    EXPECT_NE(result.err.find(signature), std::string::npos) << result.err;
    EXPECT_TRUE(sameBytes(readFile(dir.path() / "disk.bin"), before)) << "the disk was changed";
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskAsLoopDevice, ::testing::ValuesIn(diskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& row) { return std::string(row.param.name); });

// What a floppy holds says nothing: the sample CD's images (FAT boot
// sectors with the boot signature) and blank or patterned bytes.
TEST(DiskSignature, NoFloppyImageLooksLikeADisk) {
    const fs::path images = fs::path(TOLVANE_BUILD_DIR) / "sample-cd/images";
    ASSERT_TRUE(fs::is_directory(images)) << images;
    int seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(images)) {
        if (entry.path().extension() != ".img") continue;
        // Reads just the leading bytes that a signature is looked for in, not the whole image.
        const std::string start = readFile(entry.path(), rawrite::signatureStartBytes);
        const auto bytes = std::span(reinterpret_cast<const unsigned char*>(start.data()), start.size());
        EXPECT_EQ(rawrite::diskSignature(bytes), "") << entry.path();
        ++seen;
    }
    // Guards against a pass with nothing checked, should the folder hold no images.
    EXPECT_GT(seen, 3);
    const std::string zeros(rawrite::signatureStartBytes, '\0');
    EXPECT_EQ(rawrite::diskSignature(std::span(reinterpret_cast<const unsigned char*>(zeros.data()), zeros.size())), "");
}

// A boot sector whose partition area holds code or text is no table, nor is
// one whose entries are empty.
TEST(DiskSignature, APartitionTableNeedsValidEntries) {
    // A boot sector ends in 55 AA at offsets 510 and 511, and its four partition entries of 16
    // bytes start at 446. The cases build on each other: an empty table, one valid entry, then
    // that entry spoiled in two ways.
    std::string sector(512, '\0');
    sector[510] = '\x55';
    sector[511] = '\xAA';
    const auto of = [](const std::string& s) {
        return rawrite::diskSignature(std::span(reinterpret_cast<const unsigned char*>(s.data()), s.size()));
    };
    EXPECT_EQ(of(sector), "") << "no entry in use";
    std::string entry = sector;
    entry[446 + 4] = '\x83';  // type
    entry[446 + 8] = '\x01';  // start 1
    entry[446 + 12] = '\x10';  // 16 sectors
    EXPECT_EQ(of(entry), "an MBR partition table");
    std::string text = entry;
    // The text is exactly 16 characters, so it covers the first entry and leaves the boot
    // signature in place. Its first letter, 0x50, stands where a real entry has 0x00 or 0x80.
    text.replace(446, 16, "Press any key...");
    EXPECT_EQ(of(text), "") << "text where the entries stand";
    std::string fat = entry;
    // The valid partition entry is still in place, so only the FAT fields set here can turn the
    // answer to none. Bytes 11 and 12 are little-endian: 00 02 is 0x0200, or 512.
    fat[0] = '\xEB';
    fat[11] = '\x00';
    fat[12] = '\x02';  // 512 bytes a sector
    fat[13] = '\x01';
    fat[21] = '\xF0';  // a floppy's media byte
    EXPECT_EQ(of(fat), "") << "a FAT volume's boot sector";
}

// The replacement keeps what the old file had beside its bytes.
TEST(FileTarget, KeepsModeAndOwner) {
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 23));
    writeFile(dir.path() / "a.img", "OLD FLOPPY\n");
    // The replacement is a new file, so this mode survives only when it is carried over on
    // purpose.
    ASSERT_EQ(::chmod(dir.file("a.img").c_str(), 0640), 0);
    // Only root may give a file to another user, so the owner is compared only in a run as root.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dir.file("a.img").c_str(), 65534, 65534), 0);
    }
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
    run.env["DOS_DRIVE_A"] = dir.file("a.img");
    const ChildResult result = runChild(run);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("a.img").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_TRUE(sameBytes(readFile(dir.path() / "a.img"), patternBytes(floppyBytes, 23)));
}

TEST(FileTarget, ThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 24));
    // The file sits in another folder than the link, so a replacement made under the link's own
    // name would leave this one unchanged.
    writeFile(dir.path() / "store/floppy.img", "OLD FLOPPY\n");
    fs::create_symlink(dir.path() / "store/floppy.img", dir.path() / "a.img");
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("image.img"), "-d", "A:", "-n"};
    run.env["DOS_DRIVE_A"] = dir.file("a.img");
    const ChildResult result = runChild(run);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Both halves matter: the name must still be a link, and the new bytes must be in the file
    // behind it.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "a.img"));
    EXPECT_TRUE(sameBytes(readFile(dir.path() / "store/floppy.img"), patternBytes(floppyBytes, 24)));
}

}  // namespace
}  // namespace rawrite_test
