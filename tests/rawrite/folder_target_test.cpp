// A folder as drive A: each image lands as a file of its own name in lower
// case, replaced whole or not at all, and never through a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "platform/floppy_drives.h"
#include "system_tools.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

// Known text put in place before a run, so that a failed write can be shown to have kept the old
// file byte for byte.
const std::string oldContents = "OLD FLOPPY CONTENTS\n";
// The content behind the symbolic link. If the writer followed the link, this text would be gone.
const std::string elsewhereContents = "NOT A FLOPPY: DATA OF ITS OWN\n";

using Prepare = void (*)(const fs::path& floppies);

// A link still standing at the path counts as nothing, because the check asks only whether a
// regular file was made there.
enum class Left { image, old, nothing, directory };

// The defaults describe a plain success in an empty folder, and a row names what differs.
// Designated initialisers must follow the order of declaration, so moving a field here means
// reordering the rows that use it.
struct FolderCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    int exitCode;
    // Looked for only when exitCode is not 0. Left empty in a failing row it would match any
    // message.
    const char* errorHas = "";
    Left left = Left::image;  // what floppies/boot0003.img is afterwards
    // Runs after SetUp has made the folder and before the writer starts. Null leaves the folder
    // empty.
    Prepare prepare = nullptr;
    // The table outlives each test's temporary directory, so it holds the mark {dir}, which
    // write() fills in.
    const char* driveA = "{dir}/floppies/";
    std::map<std::string, std::string> env{};
    int fileSizeLimit = 0;  // ulimit -f blocks: a full disk for root too
};

void oldFile(const fs::path& floppies) { writeFile(floppies / "boot0003.img", oldContents); }
// The link's destination lies beside the folder, not in it, so strayFiles does not count it.
void symbolicLink(const fs::path& floppies) {
    writeFile(floppies.parent_path() / "elsewhere.img", elsewhereContents);
    fs::create_symlink(floppies.parent_path() / "elsewhere.img", floppies / "boot0003.img");
}
// The destination does not exist: opening the link to create a file would make it, and the test
// looks for that name at the end.
void dangingLink(const fs::path& floppies) {
    fs::create_symlink(floppies.parent_path() / "made-through-link.img", floppies / "boot0003.img");
}
void directoryOfThatName(const fs::path& floppies) { fs::create_directory(floppies / "boot0003.img"); }

// The exit codes group the rows: 4 for a target that cannot be used, 6 for a write that runs out
// of room, 8 for a read-back that differs.
const std::vector<FolderCase>& cases() {
    static const std::vector<FolderCase> table{
        {.name = "WritesFileNamedAfterImage", .exitCode = 0},
        {.name = "FolderWithoutTrailingSlash", .exitCode = 0, .driveA = "{dir}/floppies"},
        {.name = "ReplacesOldFile", .exitCode = 0, .prepare = oldFile},
        {.name = "RefusesSymbolicLink", .exitCode = 4, .errorHas = "boot0003.img): it is a symbolic link",
         .left = Left::nothing, .prepare = symbolicLink},
        {.name = "RefusesDanglingLink", .exitCode = 4, .errorHas = "it is a symbolic link", .left = Left::nothing,
         .prepare = dangingLink},
        {.name = "RefusesDirectoryOfThatName", .exitCode = 4, .errorHas = "it is a directory",
         .left = Left::directory, .prepare = directoryOfThatName},
        {.name = "MissingFolder", .exitCode = 4, .errorHas = "No such file or directory", .left = Left::nothing,
         .driveA = "{dir}/no-such-folder/"},
        {.name = "FailedVerifyKeepsOldFile", .exitCode = 8,
         .errorHas = "the new file was removed, the old one is as it was", .left = Left::old, .prepare = oldFile,
         .env = {{"RAWRITE_TEST_CORRUPT_READBACK", "1000"}}},
        {.name = "FullDiskKeepsOldFile", .exitCode = 6, .errorHas = "File too large; the new file was removed",
         .left = Left::old, .prepare = oldFile, .fileSizeLimit = 200},
        {.name = "FullDiskMakesNoFile", .exitCode = 6, .errorHas = "File too large", .left = Left::nothing,
         .fileSizeLimit = 200},
    };
    return table;
}

// GoogleTest finds this by the argument's namespace, so it must stay in the one that holds
// FolderCase.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

std::string substitute(std::string text, const fs::path& dir) {
    // The 5 is the length of "{dir}". With /tmp/x, "{dir}/floppies/" becomes "/tmp/x/floppies/".
    // Each search starts again at the front, so the directory's own path must not contain the
    // mark.
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) text.replace(at, 5, dir.string());
    return text;
}

// Everything in the folder but the image's file: a temporary file left
// behind would show here.
std::vector<std::string> strayFiles(const fs::path& folder) {
    std::vector<std::string> names;
    // directory_iterator throws on a path that is no directory, so such a path gives an empty list
    // instead.
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "boot0003.img") names.push_back(entry.path().filename().string());
    return names;
}

class FolderTarget : public ::testing::TestWithParam<FolderCase> {
protected:
    void SetUp() override {
        // The name is in upper case here while the test looks for boot0003.img, which is how the
        // change to lower case is checked.
        writeFile(dir_.path() / "cd/images/1.00/BOOT0003.IMG", patternBytes(floppyBytes, 3));
        fs::create_directory(dir_.path() / "floppies");
    }

    // Runs the writer once for the row, with drive A as the row's folder and drive D as the
    // directory that holds the image.
    ChildResult write(const FolderCase& c) {
        ChildRun run;
        if (c.fileSizeLimit > 0) {
            // The shell sets the limit on itself and then becomes the writer through exec, so the
            // limit carries over and the exit code is the writer's own. The first word after the
            // script is $0 and the rest are $@; the quotes keep the backslashes of the DOS path.
            run.args = {"/bin/sh", "-c", "ulimit -f " + std::to_string(c.fileSizeLimit) + " && exec \"$0\" \"$@\""};
        }
        run.args.insert(run.args.end(), {TOLVANE_RAWRITE, "-f", "D:\\images\\1.00\\BOOT0003.IMG", "-d", "A:", "-n"});
        // This assignment replaces the whole map, so it has to come before the two drives are
        // added.
        run.env = c.env;
        run.env["DOS_DRIVE_A"] = substitute(c.driveA, dir_.path());
        run.env["DOS_DRIVE_D"] = (dir_.path() / "cd").string();
        return runChild(run);
    }

    TempDir dir_;
};

TEST_P(FolderTarget, WritesOrLeavesAsItWas) {
    const FolderCase& c = GetParam();
    const fs::path floppies = dir_.path() / "floppies";
    if (c.prepare != nullptr) c.prepare(floppies);
    const ChildResult result = write(c);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    if (c.exitCode == 0) {
        // The text stops after the folder, with no closing bracket, because the message goes on
        // with the rest of the path. That lets one check serve drive A with and without a trailing
        // slash.
        EXPECT_NE(result.out.find("wrote and verified 1474560 bytes to A: (" + floppies.string()), std::string::npos)
            << result.out;
    } else {
        // A failure is reported in exactly one line, so a second message or a missing line end
        // fails here.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
    }
    const fs::path file = floppies / "boot0003.img";
    switch (c.left) {
    case Left::image:
        // Compared inside EXPECT_TRUE so that a failure does not print two whole floppy images.
        EXPECT_TRUE(readFile(file) == patternBytes(floppyBytes, 3));
        break;
    case Left::old:
        EXPECT_EQ(readFile(file), oldContents);
        break;
    case Left::nothing:
        // symlink_status looks at the link itself. Following it would find elsewhere.img, a
        // regular file, and fail the row that rightly left the link alone.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file))) << "a file was made";
        break;
    case Left::directory:
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(file)));
        break;
    }
    EXPECT_EQ(strayFiles(floppies), std::vector<std::string>{}) << "a temporary file was left";
    // Nothing was written through a link.
    if (fs::exists(dir_.path() / "elsewhere.img")) {
        // Only the symbolicLink row makes this file, hence the test for its existence first.
        EXPECT_EQ(readFile(dir_.path() / "elsewhere.img"), elsewhereContents);
    }
    EXPECT_FALSE(fs::exists(dir_.path() / "made-through-link.img"));
}

// The row's name ends the test's name, as in
// Folder/FolderTarget.WritesOrLeavesAsItWas/ReplacesOldFile.
INSTANTIATE_TEST_SUITE_P(Folder, FolderTarget, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FolderCase>& row) { return row.param.name; });

// Real file systems that refuse the write: a small tmpfs, full or read only.
// Mounting needs root; elsewhere the tests skip.
class FolderOnTmpfs : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no mount is tried without
        // root.
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        writeFile(dir_.path() / "image.img", patternBytes(floppyBytes, 4));
        fs::create_directory(dir_.path() / "floppies");
    }

    // The image lies outside the mount, so only the target takes up space on the tmpfs. Its file
    // there is named image.img too.
    ChildResult write() {
        ChildRun run;
        run.args = {TOLVANE_RAWRITE, "-f", (dir_.path() / "image.img").string(), "-d", "A:", "-n"};
        run.env["DOS_DRIVE_A"] = (dir_.path() / "floppies").string();
        return runChild(run);
    }

    // As a member of the fixture it outlives the Mount in each test body, so the mount point
    // exists for as long as that object does.
    TempDir dir_;
};

TEST_F(FolderOnTmpfs, FullLeavesTheOldFileAndNoTemporaryFile) {
    // 2 MiB is 2097152 bytes. One image of 1474560 leaves 622592, too little for the second.
    Mount tmpfs({"-t", "tmpfs", "-o", "size=2m"}, "tolvane-test", dir_.path() / "floppies");
    if (!tmpfs.mounted()) GTEST_SKIP() << "mount refused here";
    // An old image fills most of it: a second one cannot fit beside it.
    writeFile(dir_.path() / "floppies/image.img", patternBytes(floppyBytes, 5));
    const ChildResult result = write();
    EXPECT_EQ(result.exitCode, 6) << result.err;
    EXPECT_NE(result.err.find("No space left on device; the new file was removed"), std::string::npos) << result.err;
    EXPECT_TRUE(readFile(dir_.path() / "floppies/image.img") == patternBytes(floppyBytes, 5));
    // strayFiles passes over boot0003.img only, so here the image's own name is expected in the
    // list and anything more is a leftover.
    EXPECT_EQ(strayFiles(dir_.path() / "floppies"), std::vector<std::string>{"image.img"});
}

TEST_F(FolderOnTmpfs, ReadOnlyFolderIsReported) {
    // At 4 MiB there is room for the image, which leaves the read-only mount as the reason for the
    // refusal.
    Mount tmpfs({"-t", "tmpfs", "-o", "size=4m,ro"}, "tolvane-test", dir_.path() / "floppies");
    if (!tmpfs.mounted()) GTEST_SKIP() << "mount refused here";
    const ChildResult result = write();
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find("Read-only file system"), std::string::npos) << result.err;
    EXPECT_TRUE(fs::is_empty(dir_.path() / "floppies"));
}

TEST_F(FolderOnTmpfs, SecondRunReplacesTheFileInPlace) {
    // Two images take 2949120 of the 4194304 bytes, but three would need 4423680. An image-sized
    // file left by the first run would therefore make the second fail.
    Mount tmpfs({"-t", "tmpfs", "-o", "size=4m"}, "tolvane-test", dir_.path() / "floppies");
    if (!tmpfs.mounted()) GTEST_SKIP() << "mount refused here";
    // Two images fit, so the new one is written beside the old and renamed over it.
    writeFile(dir_.path() / "floppies/image.img", oldContents);
    ASSERT_EQ(write().exitCode, 0);
    // The first run replaced a short text; this one replaces a full image.
    ASSERT_EQ(write().exitCode, 0);
    EXPECT_TRUE(readFile(dir_.path() / "floppies/image.img") == patternBytes(floppyBytes, 4));
    EXPECT_EQ(strayFiles(dir_.path() / "floppies"), std::vector<std::string>{"image.img"});
}

// With no drive named and none found, the message says how to name one.
TEST(NoFloppyDrive, MessageSaysHowToNameOne) {
    // A real drive would be opened, or fail with another message, so the test needs a machine
    // without one.
    if (!platform::floppyDrives().empty()) GTEST_SKIP() << "this machine has a floppy drive";
    TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 6));
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", (dir.path() / "image.img").string(), "-d", "A:", "-n"};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 4) << result.err;
    // Compared whole, not searched, because the advice to the user is what is tested. No
    // DOS_DRIVE_A is set for this run.
    EXPECT_EQ(result.err,
              "rawrite: cannot open A: (/dev/fd0): no floppy drive was found; name one with DOS_DRIVE_A=/dev/sdX, "
              "or an image file or folder\n");
}

}  // namespace
}  // namespace rawrite_test
