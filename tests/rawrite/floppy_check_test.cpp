// --check: the writer reads the floppy, as the verify reads it, and says
// whether it still holds the image, writing nothing. Every kind of target,
// real files, folders and loop devices.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "system_tools.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

// Where the floppy is kept: in an image file, as a file inside a folder, or on a block device.
enum class Kind { file, folder, loopDevice };
// What is in it compared with the image. The loop device has no row for nothing, and the folder
// has none for shorter.
enum class Held { image, byte1000Differs, shorter, nothing };

struct CheckCase {
    const char* name;
    Kind kind;
    Held held;
    int exitCode;
    // A match is expected on standard output and anything else on standard error; the exit code of
    // the row decides which. "{image}" stands for the DOS name given with -f.
    const char* said;  // the one line said, "{target}" for the target's label
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Offsets count from 0, so the byte changed at index 1000 is reported as byte 1000, or 0x3E8. The
// shorter floppy is cut to 737'280 bytes, half of the image, and the first missing offset is that
// same number. Exit code 13 means the contents differ and 4 that there was nothing to open.
const CheckCase checkCases[] = {
    {"FileHoldsTheImage", Kind::file, Held::image, 0, "rawrite: A: holds {image}\n"},
    {"FileDiffers", Kind::file, Held::byte1000Differs, 13,
     "rawrite: {target} does not hold {image}: first difference at byte 1000 (0x3E8)\n"},
    {"FileShorter", Kind::file, Held::shorter, 13, "rawrite: {target} does not hold {image}: it ends at byte 737280\n"},
    {"FileMissing", Kind::file, Held::nothing, 4, "rawrite: cannot open {target}: No such file or directory\n"},
    {"FolderHoldsTheImage", Kind::folder, Held::image, 0, "rawrite: A: holds {image}\n"},
    {"FolderDiffers", Kind::folder, Held::byte1000Differs, 13,
     "rawrite: {target} does not hold {image}: first difference at byte 1000 (0x3E8)\n"},
    {"FolderWithoutTheFile", Kind::folder, Held::nothing, 4,
     "rawrite: cannot open {target}: No such file or directory\n"},
    {"DeviceHoldsTheImage", Kind::loopDevice, Held::image, 0, "rawrite: A: holds {image}\n"},
    {"DeviceDiffers", Kind::loopDevice, Held::byte1000Differs, 13,
     "rawrite: {target} does not hold {image}: first difference at byte 1000 (0x3E8)\n"},
    {"DeviceSmaller", Kind::loopDevice, Held::shorter, 13,
     "rawrite: {target} does not hold {image}: it ends at byte 737280\n"},
};

class FloppyCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override {
        if (GetParam().kind == Kind::loopDevice) {
            if (const auto why = whyNoLoopDevices()) GTEST_SKIP() << *why;
        }
        // Stored in capitals while the test asks for rescue.img, so the lookup has to ignore case
        // as DOS does.
        writeFile(dir_.path() / "cd/images/RESCUE.IMG", image_);
    }

    // What the floppy holds, where the case's kind keeps it.
    std::string prepare(const CheckCase& c) {
        std::string held = image_;
        // Flipping one bit makes sure the byte differs, whatever value the pattern has there.
        if (c.held == Held::byte1000Differs) held[1000] ^= 0x01;
        if (c.held == Held::shorter) held.resize(737'280);
        switch (c.kind) {
        case Kind::file:
            if (c.held != Held::nothing) writeFile(dir_.path() / "a.img", held);
            return dir_.file("a.img");
        case Kind::folder:
            // The folder is made even when it is to hold nothing, so that row is about the missing
            // file and not a missing folder.
            fs::create_directory(dir_.path() / "floppies");
            if (c.held != Held::nothing) writeFile(dir_.path() / "floppies/rescue.img", held);
            return dir_.file("floppies");
        case Kind::loopDevice:
            // A device larger than the image: only its start is compared.
            if (c.held != Held::shorter) held += std::string(floppyBytes, '\x55');
            writeFile(dir_.path() / "disk.bin", held);
            // Read-only: the check never opens it for writing.
            loop_ = std::make_unique<LoopDevice>(dir_.path() / "disk.bin", false, true);
            // Empty when no loop device could be attached; the test then skips.
            return loop_->device();
        }
        return {};
    }

    TempDir dir_;
    std::string image_ = patternBytes(floppyBytes, 41);
    // Declared after dir_ and so destroyed before it, while the backing file still exists.
    std::unique_ptr<LoopDevice> loop_;
};

const std::string noListNamesIt = "rawrite: no checksum list names this image\n";

// Replaces each occurrence, searching again from the start every time. The value must not contain
// the name, or the loop would never end.
std::string replaced(std::string text, const std::string& name, const std::string& value) {
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) text.replace(at, name.size(), value);
    return text;
}

TEST_P(FloppyCheck, SaysWhetherTheFloppyHoldsTheImage) {
    const CheckCase& c = GetParam();
    const std::string driveA = prepare(c);
    if (c.kind == Kind::loopDevice && driveA.empty()) GTEST_SKIP() << "no loop device to be had";
    // For a folder the messages name the file inside it, so the comparisons below use that path
    // too.
    const std::string inFolder = c.kind == Kind::folder ? driveA + "/rescue.img" : driveA;
    // Taken before the run. A missing file has no time to read, and last_write_time would throw.
    const auto before = fs::exists(inFolder) ? fs::last_write_time(inFolder) : fs::file_time_type{};
    const std::string bytesBefore = fs::exists(inFolder) ? readFile(inFolder) : "";

    ChildRun run;
    // With -n there is no request to insert a diskette, so the output is only the lines compared
    // below.
    run.args = {TOLVANE_RAWRITE, "--check", "-f", "D:\\images\\rescue.img", "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", driveA}, {"DOS_DRIVE_D", dir_.file("cd")}};
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    std::string said = replaced(c.said, "{image}", "D:\\images\\rescue.img");
    said = replaced(said, "{target}", "A: (" + inFolder + ")");
    // The image is checked against the CD's lists first, as before a write.
    EXPECT_EQ(result.out, noListNamesIt + (c.exitCode == 0 ? said : ""));
    // Each stream is compared whole, so a result told on both would fail.
    EXPECT_EQ(result.err, c.exitCode == 0 ? "" : said);
    if (fs::exists(inFolder)) {
        EXPECT_TRUE(sameBytes(readFile(inFolder), bytesBefore)) << "the check wrote";
        // Modification times are compared for files only; for a loop device the bytes have to do.
        if (c.kind != Kind::loopDevice) {
            EXPECT_EQ(fs::last_write_time(inFolder), before) << "the check wrote";
        }
    }
    if (c.kind == Kind::folder) {
        // In the row without the file this loop must find nothing at all, so a check that created
        // its target would fail.
        for (const auto& entry : fs::directory_iterator(driveA))
            EXPECT_EQ(entry.path().filename(), "rescue.img") << "the check made a file";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FloppyCheck, ::testing::ValuesIn(checkCases),
                         [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

// Reading takes none of the writer's refusals but the letter rule: the CD's
// own folder may be compared with the image, drive C: may not be used.
TEST(FloppyCheckRules, OnlyTheLetterRuleApplies) {
    TempDir dir;
    writeFile(dir.path() / "cd/images/rescue.img", patternBytes(floppyBytes, 42));
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "--check", "-f", "D:\\images\\rescue.img", "-d", "A:", "-n"};
    // Drive A: is the CD's own images folder, so the image and the floppy's file are one and the
    // same file.
    run.env = {{"DOS_DRIVE_A", dir.file("cd/images")}, {"DOS_DRIVE_D", dir.file("cd")}};
    ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, noListNamesIt + "rawrite: A: holds D:\\images\\rescue.img\n");

    run.args = {TOLVANE_RAWRITE, "--check", "-f", "D:\\images\\rescue.img", "-d", "C:", "-n"};
    // C: leads to a folder that does hold the image, so only the letter can be the cause of the
    // refusal.
    run.env = {{"DOS_DRIVE_C", dir.file("cd/images")}, {"DOS_DRIVE_D", dir.file("cd")}};
    result = runChild(run);
    EXPECT_EQ(result.exitCode, 11) << result.err;
    EXPECT_NE(result.err.find("C: is not a floppy drive"), std::string::npos) << result.err;
}

// The same progress and report lines as a write, under the phase's own name.
TEST(FloppyCheckRules, ReportsItsPhaseAndItsEnd) {
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 43));
    writeFile(dir.path() / "a.img", patternBytes(floppyBytes, 43));
    ChildRun run;
    // ChildRun can't pass extra descriptors, so a shell opens number 5 on the report file and then
    // becomes the writer through exec. The word after the script is $0, here the writer's path,
    // and the remaining words are "$@".
    run.args = {"/bin/sh", "-c", "exec 5>\"$REPORTS\"; exec \"$0\" \"$@\"", TOLVANE_RAWRITE, "--check", "-f",
                dir.file("image.img"), "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", dir.file("a.img")}, {"REPORTS", dir.file("reports")}, {"TOLVANE_REPORT_FD", "5"}};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string reports = dir.read("reports");
    EXPECT_EQ(reports.rfind("phase check\n", 0), 0u) << reports;
    EXPECT_NE(reports.find("\nphase check-floppy\npercent 0\n"), std::string::npos) << reports;
    // Checked at the end of the text, so nothing may follow the end line.
    EXPECT_TRUE(reports.ends_with("\npercent 100\nend 0 A: holds " + dir.file("image.img") + "\n")) << reports;
    EXPECT_EQ(reports.find("phase write"), std::string::npos) << reports;
}

TEST(FloppyCheckRules, AsksForTheDisketteToCheckWithoutN) {
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 44));
    writeFile(dir.path() / "a.img", patternBytes(floppyBytes, 44));
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "--check", "-f", dir.file("image.img"), "-d", "A:"};
    run.env = {{"DOS_DRIVE_A", dir.file("a.img")}};
    run.input = Input::text;
    // One Enter is all the input there is: checking overwrites nothing, so no yes is asked for.
    run.inputText = "\n";
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The prompt ends without a newline and the typed Enter isn't echoed into the captured output,
    // so the result follows on the same line.
    EXPECT_EQ(result.out, noListNamesIt + "Insert the diskette to check into drive A: and press Enter...rawrite: A: holds " +
                              dir.file("image.img") + "\n");
}

}  // namespace
}  // namespace rawrite_test
