// The writer run as the utility runs it, as a child with an argument vector,
// against real files in a temporary directory: one table row per behaviour.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "rawrite/exit_codes.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

// Picks the check that the switch at the end of BehavesAsDocumented makes on the target file,
// apart from the checks on exit code and messages. A row that names none gets untouched, so a
// failing case proves by default that it changed nothing.
enum class After {
    image,      // the target holds exactly the image
    untouched,  // the target is as before the run (or still absent)
    anything,   // written, but not what a reader gets back
    removed,    // the file this run made is gone again
};

using Prepare = void (*)(const fs::path& dir);

// One run of the writer and what must be true after it. The rows fill it with designated
// initializers, which C++ accepts only in the order of declaration, so a new field has to be given
// in its place in every row that uses it. BehavesAsDocumented replaces "{dir}" in args, env and
// errorHas, but not in target, image or inputText.
struct WriterCase {
    const char* name;
    std::vector<std::string> args;           // "{dir}" is the case's directory
    std::map<std::string, std::string> env;  // likewise
    // Zero or not decides which half of the output checks runs: the summary on standard output, or
    // the single failure line on standard error. Each value used here must also be listed by -h,
    // which DocumentsEveryCodeTheCasesExpect checks.
    int exitCode;
    const char* errorHas = "";  // a text the one failure line holds
    After after = After::untouched;
    // Runs after SetUp has made the images and before the target is first read, so whatever it
    // creates counts as the state that After::untouched compares with.
    Prepare prepare = nullptr;
    Input input = Input::devNull;
    const char* inputText = "";
    // The file looked at after the run. Nothing derives it from env, so it has to agree with the
    // DOS_DRIVE_ value by hand; where the drive is a folder, it names the file expected inside, as
    // "cd/image.img" does for "{dir}/cd".
    const char* target = "a.img";  // relative to {dir}, or absolute
    // The file whose size and bytes a successful run is measured against. It must be the one that
    // "-f" in args leads to, also when args spell it as a DOS path.
    const char* image = "image.img";
    bool asNobody = false;  // root ignores permission bits: the writer runs as nobody
    // Runs the writer under this file size limit (ulimit -f, in the shell's
    // blocks): the disk is full there, for root and anyone else alike.
    int fileSizeLimit = 0;
};

// The placeholder stays in the map because the table is shared by all rows while every test has a
// directory of its own; the test fills it in just before the run.
const std::map<std::string, std::string> driveA{{"DOS_DRIVE_A", "{dir}/a.img"}};

// Takes its first map by value, so driveA itself stays as it is for the other rows. For example,
// driveA with {{"DOS_DRIVE_D", "{dir}/cd"}} gives a map that holds both drives.
std::map<std::string, std::string> with(std::map<std::string, std::string> env,
                                        const std::map<std::string, std::string>& more) {
    // Assignment lets a name in more replace the same name in env; an insert would keep the old
    // value.
    for (const auto& [name, value] : more) env[name] = value;
    return env;
}

// A 20-byte text, shorter than any image that is written, so a target that was replaced and one
// that was kept cannot be mistaken for each other.
void oldTarget(const fs::path& dir) { writeFile(dir / "a.img", "OLD FLOPPY CONTENTS\n"); }
// The largest floppy's size: larger than the image, still a floppy's.
void largerTarget(const fs::path& dir) { writeFile(dir / "a.img", patternBytes(2'949'120, 9)); }
// One byte past the 2,949,120 of largerTarget. The two together pin the limit: the first file is
// replaced under -n, this one is refused with exit code 11.
void largerThanAFloppy(const fs::path& dir) { writeFile(dir / "a.img", patternBytes(2'949'121, 9)); }
void smallerTarget(const fs::path& dir) { writeFile(dir / "a.img", patternBytes(1000, 8)); }
// The folder is there so that the refusal of C: is due to its letter and not to a missing path.
void driveCFolder(const fs::path& dir) { fs::create_directory(dir / "c"); }
// Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
// here. A writer that opened it without care would hang, and the test would fail on its time
// limit.
void fifoImage(const fs::path& dir) { ::mkfifo((dir / "fifo.img").c_str(), 0600); }
// Open to everyone but for writing.
constexpr auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// On a directory the execute bit permits looking up names inside it. Joined with readOnly it makes
// mode 0555: entries can be found, but none can be created.
constexpr auto walkable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
// The directory is made first and loses its write bits after, since fs::permissions replaces the
// whole mode unless told to add or remove. Root would still be able to write there, hence asNobody
// in the row that uses it.
void readOnlyDirectory(const fs::path& dir) {
    fs::create_directory(dir / "ro");
    fs::permissions(dir / "ro", readOnly | walkable);
}
// The contents must be written before the mode becomes 0444; the other way round, the write would
// fail for a test run that is not root's.
void readOnlyTarget(const fs::path& dir) {
    oldTarget(dir);
    fs::permissions(dir / "a.img", readOnly);
}

// The one table behind both the parameterized test and DocumentsEveryCodeTheCasesExpect. It is
// built at the first call and lives until the program ends, so the reference stays good. Rows do
// not depend on each other or on their order, as each runs in a new directory.
const std::vector<WriterCase>& cases() {
    // The offsets in the verify rows count from zero: byte 1000 is 0x3E8, and 1474559, or
    // 0x167FFF, is the last byte of a 1474560-byte image. The text inputs are lines as a user
    // would type them: "\nno\n" is Enter and then "no", while "y" has no line end and is expected
    // to abort.
    static const std::vector<WriterCase> table{
        // Writing.
        {.name = "WritesNewFile", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image},
        // Each floppy size exactly, up to the largest (one past it is below).
        {.name = "Writes720kImage", .args = {"-f", "{dir}/720k.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image, .image = "720k.img"},
        {.name = "Writes1440kImage", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image, .prepare = oldTarget},
        {.name = "Writes2880kImage", .args = {"-f", "{dir}/2880k.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image, .image = "2880k.img"},
        {.name = "Writes2880kImageOverAnOldTarget", .args = {"-f", "{dir}/2880k.img", "-d", "A:", "-n"},
         .env = driveA, .exitCode = 0, .after = After::image, .prepare = oldTarget, .image = "2880k.img"},
        {.name = "ReplacesLargerFile", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image, .prepare = largerTarget},
        // A file larger than any floppy may be a disk of some other use.
        {.name = "RefusesFileLargerThanAFloppyWithN", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = driveA, .exitCode = 11, .errorHas = "it is a file larger than a floppy",
         .prepare = largerThanAFloppy},
        {.name = "KeepsFileLargerThanAFloppyAfterNo", .args = {"-f", "{dir}/image.img", "-d", "A:"},
         .env = driveA, .exitCode = 11, .errorHas = "not writing A: ({dir}/a.img): the answer was not yes",
         .prepare = largerThanAFloppy, .input = Input::text, .inputText = "\nno\n"},
        {.name = "ReplacesSmallerFile", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image, .prepare = smallerTarget},
        {.name = "DosPathThroughDriveD", .args = {"-f", "D:\\images\\1.00\\boot0003.img", "-d", "A:", "-n"},
         .env = with(driveA, {{"DOS_DRIVE_D", "{dir}/cd"}}), .exitCode = 0, .after = After::image,
         .image = "cd/images/1.00/boot0003.img"},
        {.name = "DosPathInOtherCase", .args = {"-f", "d:\\IMAGES\\1.00\\BOOT0003.IMG", "-d", "A:", "-n"},
         .env = with(driveA, {{"DOS_DRIVE_D", "{dir}/cd"}}), .exitCode = 0, .after = After::image,
         .image = "cd/images/1.00/boot0003.img"},
        {.name = "LowerCaseDriveLetter", .args = {"-f", "{dir}/image.img", "-d", "a:", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image},
        {.name = "DriveLetterWithoutColon", .args = {"-f", "{dir}/image.img", "-d", "A", "-n"}, .env = driveA,
         .exitCode = 0, .after = After::image},
        {.name = "OptionsInAnyOrder", .args = {"-n", "-d", "A:", "-f", "{dir}/image.img"}, .env = driveA,
         .exitCode = 0, .after = After::image},
        {.name = "PromptAnsweredWithEnter", .args = {"-f", "{dir}/image.img", "-d", "A:"}, .env = driveA,
         .exitCode = 0, .after = After::image, .input = Input::text, .inputText = "\n"},
        // The prompt.
        {.name = "PromptAtEndOfInput", .args = {"-f", "{dir}/image.img", "-d", "A:"}, .env = driveA,
         .exitCode = 9, .errorHas = "aborted", .prepare = oldTarget},
        {.name = "PromptWithInputClosed", .args = {"-f", "{dir}/image.img", "-d", "A:"}, .env = driveA,
         .exitCode = 9, .errorHas = "aborted", .input = Input::closed},
        {.name = "PromptWithoutLineEnd", .args = {"-f", "{dir}/image.img", "-d", "A:"}, .env = driveA,
         .exitCode = 9, .errorHas = "aborted", .input = Input::text, .inputText = "y"},
        // The image.
        {.name = "MissingImage", .args = {"-f", "{dir}/nothing.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 2, .errorHas = "nothing.img", .prepare = oldTarget},
        {.name = "MissingImageOnDriveD", .args = {"-f", "D:\\images\\1.00\\boot0099.img", "-d", "A:", "-n"},
         .env = with(driveA, {{"DOS_DRIVE_D", "{dir}/cd"}}), .exitCode = 2, .errorHas = "boot0099.img"},
        {.name = "ImageIsDirectory", .args = {"-f", "{dir}/cd", "-d", "A:", "-n"}, .env = driveA, .exitCode = 2,
         .errorHas = "Is a directory"},
        {.name = "ImageIsFifo", .args = {"-f", "{dir}/fifo.img", "-d", "A:", "-n"}, .env = driveA, .exitCode = 2,
         .errorHas = "not a regular file", .prepare = fifoImage},
        {.name = "ImageOnNoDrive", .args = {"-f", "Q:\\image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 2, .errorHas = "no such drive"},
        {.name = "EmptyImage", .args = {"-f", "{dir}/empty.img", "-d", "A:", "-n"}, .env = driveA, .exitCode = 3,
         .errorHas = "empty", .prepare = oldTarget},
        {.name = "ImageLargerThanAnyFloppy", .args = {"-f", "{dir}/huge.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 3, .errorHas = "does not fit"},
        {.name = "ImageTooLargeKeepsTarget", .args = {"-f", "{dir}/huge.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 3, .errorHas = "does not fit", .prepare = oldTarget},
        // The target.
        {.name = "TargetInMissingDirectory", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = {{"DOS_DRIVE_A", "{dir}/no/such/a.img"}}, .exitCode = 4,
         .errorHas = "No such file or directory", .target = "no/such/a.img"},
        {.name = "TargetIsDirectoryGetsTheImageByName", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = {{"DOS_DRIVE_A", "{dir}/cd"}}, .exitCode = 0, .after = After::image, .target = "cd/image.img"},
        {.name = "TargetIsTheImage", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = {{"DOS_DRIVE_A", "{dir}/image.img"}}, .exitCode = 4, .errorHas = "image file itself",
         .target = "image.img"},
        {.name = "TargetIsCharacterDevice", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = {{"DOS_DRIVE_A", "/dev/null"}}, .exitCode = 4, .errorHas = "not a block device",
         .target = "/dev/null"},
        {.name = "TargetDeviceMissing", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = {{"DOS_DRIVE_A", "/dev/rawrite-test-no-such-floppy"}}, .exitCode = 4,
         .errorHas = "No such device", .target = "/dev/rawrite-test-no-such-floppy"},
        {.name = "TargetInReadOnlyDirectory", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = {{"DOS_DRIVE_A", "{dir}/ro/a.img"}}, .exitCode = 4, .errorHas = "Permission denied",
         .prepare = readOnlyDirectory, .target = "ro/a.img", .asNobody = true},
        {.name = "TargetReadOnlyFile", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 4, .errorHas = "Permission denied", .prepare = readOnlyTarget, .asNobody = true},
        // Only the floppy drives are written: a folder drive is no floppy.
        {.name = "DriveCIsNotAFloppyDrive", .args = {"-f", "{dir}/image.img", "-d", "C:", "-n"},
         .env = {{"DOS_DRIVE_C", "{dir}/c"}}, .exitCode = 11,
         .errorHas = "refusing to write C: ({dir}/c): C: is not a floppy drive", .prepare = driveCFolder,
         .target = "c/image.img"},
        {.name = "TheCdLetterIsNotAFloppyDrive", .args = {"-f", "D:\\images\\1.00\\boot0003.img", "-d", "d:", "-n"},
         .env = {{"DOS_DRIVE_D", "{dir}/cd"}}, .exitCode = 11, .errorHas = "d: is not a floppy drive",
         .target = "cd/boot0003.img"},
        {.name = "NoDriveLetterIsAFloppyDrive", .args = {"-f", "{dir}/image.img", "-d", "Q", "-n"}, .env = driveA,
         .exitCode = 11, .errorHas = "Q: is not a floppy drive"},
        {.name = "DriveBInLowerCase", .args = {"-f", "{dir}/image.img", "-d", "b:", "-n"},
         .env = {{"DOS_DRIVE_B", "{dir}/a.img"}}, .exitCode = 0, .after = After::image},
        {.name = "DriveIsNoDrive", .args = {"-f", "{dir}/image.img", "-d", "B:", "-n"}, .env = driveA,
         .exitCode = 4, .errorHas = "no such drive"},
        // Verifying.
        {.name = "VerifyMismatchReported", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = with(driveA, {{"RAWRITE_TEST_CORRUPT_READBACK", "1000"}}), .exitCode = 8,
         .errorHas = "first difference at byte 1000 (0x3E8); the file it made was removed",
         .after = After::removed},
        {.name = "VerifyMismatchKeepsAnOldTargetWhole", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = with(driveA, {{"RAWRITE_TEST_CORRUPT_READBACK", "1000"}}), .exitCode = 8,
         .errorHas = "first difference at byte 1000 (0x3E8); the new file was removed, the old one is as it was",
         .prepare = oldTarget},
        // A full disk.
        {.name = "FullDiskRemovesTheFileItMade", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"}, .env = driveA,
         .exitCode = 6, .errorHas = "File too large; the file it made was removed", .after = After::removed,
         .fileSizeLimit = 200},
        {.name = "FullDiskKeepsAnOldTargetWhole", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = driveA, .exitCode = 6,
         .errorHas = "File too large; the new file was removed, the old one is as it was", .prepare = oldTarget,
         .fileSizeLimit = 200},

        {.name = "VerifyMismatchInLastByte", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n"},
         .env = with(driveA, {{"RAWRITE_TEST_CORRUPT_READBACK", "1474559"}}), .exitCode = 8,
         .errorHas = "first difference at byte 1474559 (0x167FFF)", .after = After::anything},
        // The command line.
        {.name = "NoArguments", .args = {}, .env = driveA, .exitCode = 1, .errorHas = "missing option"},
        {.name = "MissingImageOption", .args = {"-d", "A:", "-n"}, .env = driveA, .exitCode = 1,
         .errorHas = "-f IMAGE"},
        {.name = "MissingDriveOption", .args = {"-f", "{dir}/image.img", "-n"}, .env = driveA, .exitCode = 1,
         .errorHas = "-d DRIVE:"},
        {.name = "OptionWithoutValue", .args = {"-d", "A:", "-n", "-f"}, .env = driveA, .exitCode = 1,
         .errorHas = "needs a value"},
        {.name = "UnknownOption", .args = {"-f", "{dir}/image.img", "-d", "A:", "-x"}, .env = driveA,
         .exitCode = 1, .errorHas = "-x"},
        {.name = "StrayWord", .args = {"-f", "{dir}/image.img", "-d", "A:", "extra"}, .env = driveA,
         .exitCode = 1, .errorHas = "extra"},
        {.name = "RepeatedNoPrompt", .args = {"-f", "{dir}/image.img", "-d", "A:", "-n", "-n"}, .env = driveA,
         .exitCode = 1, .errorHas = "option given twice: -n"},
        {.name = "DriveNotALetter", .args = {"-f", "{dir}/image.img", "-d", "1:", "-n"}, .env = driveA,
         .exitCode = 1, .errorHas = "letter"},
        {.name = "DriveTooLong", .args = {"-f", "{dir}/image.img", "-d", "AB:", "-n"}, .env = driveA,
         .exitCode = 1, .errorHas = "letter"},
        {.name = "ImageGivenTwice", .args = {"-f", "{dir}/image.img", "-f", "{dir}/empty.img", "-d", "A:"},
         .env = driveA, .exitCode = 1, .errorHas = "twice"},
    };
    return table;
}

// Test names instead of byte dumps in failure reports.
void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

// Replaces every "{dir}", so "{dir}/a.img" becomes the path of a.img in the test's directory. The
// search starts again at the front each time, so the directory's own path must not contain
// "{dir}", or the loop would not end.
std::string substitute(std::string text, const fs::path& dir) {
    for (auto at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}")) {
        // 5 is the length of "{dir}".
        text.replace(at, 5, dir.string());
    }
    return text;
}

// Separates three states that the checks must not mix up: no value for an absent file, an empty
// string for an empty one, and a fixed text for anything that is not a regular file. The last
// keeps the test from reading a device such as /dev/null, and still compares equal before and
// after.
std::optional<std::string> contentsOf(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    if (!fs::is_regular_file(path)) return "(not a file)";
    return readFile(path);
}

// GoogleTest makes a new fixture object for every row, so each case starts with its own directory
// and the same set of images.
class WriterCaseTest : public ::testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override {
        // With an empty path the names below would be relative and land in the current directory.
        // A fatal failure in SetUp also keeps the test body from running.
        ASSERT_FALSE(dir_.path().empty());
        writeFile(dir_.path() / "image.img", patternBytes(floppyBytes, 1));
        writeFile(dir_.path() / "empty.img", "");
        // 737,280 is 720 * 1024, and the 2,949,120 of the next image is 2880 * 1024.
        writeFile(dir_.path() / "720k.img", patternBytes(737'280, 4));
        writeFile(dir_.path() / "2880k.img", patternBytes(2'949'120, 5));
        // One byte more than the largest floppy, the smallest image that has to be refused as too
        // large.
        writeFile(dir_.path() / "huge.img", patternBytes(2'949'121, 2));
        // Nothing else here makes cd/images/1.00, so the rows that use cd rely on writeFile to
        // create the folders. The image is as large as image.img, so the size in the summary could
        // not show that the wrong one of the two was written; only the byte comparison can.
        writeFile(dir_.path() / "cd/images/1.00/boot0003.img", patternBytes(floppyBytes, 3));
    }
    TempDir dir_;
};

// Sets up the row's files, notes the target, runs the writer once as a child, then checks in turn
// the exit code, the two output streams, the target and the folder around it. Most checks are
// EXPECTs, so one failing run reports all that is wrong with it.
TEST_P(WriterCaseTest, BehavesAsDocumented) {
    const WriterCase& c = GetParam();
    const fs::path& dir = dir_.path();
    if (c.prepare != nullptr) c.prepare(dir);
    const fs::path target = fs::path(c.target).is_absolute() ? fs::path(c.target) : dir / c.target;
    // Has to come after prepare and before the run; taken earlier, a file that prepare made would
    // look like one made by the writer.
    const auto before = contentsOf(target);

    ChildRun run;
    if (c.fileSizeLimit > 0) {
        // The shell takes the argument after the script, the writer's path, as $0 and the rest as
        // "$@". The limit is inherited through exec, which also makes the exit code the writer's
        // own. At 512 bytes a block, 200 blocks are 102,400 bytes, far less than the image. A
        // write past the limit raises SIGXFSZ, which by default ends the process, so the expected
        // "File too large" can only be reported by a writer that does not die of it.
        run.args = {"/bin/sh", "-c", "ulimit -f " + std::to_string(c.fileSizeLimit) + " && exec \"$0\" \"$@\""};
    }
    run.args.push_back(TOLVANE_RAWRITE);
    // Follows the writer's path in both forms of the command: directly as its arguments, or
    // through the shell's "$@".
    for (const auto& arg : c.args) run.args.push_back(substitute(arg, dir));
    for (const auto& [name, value] : c.env) run.env[name] = substitute(value, dir);
    run.input = c.input;
    run.inputText = c.inputText;
    if (c.asNobody) {
        run.asNobody = true;
        // Another user needs these bits to reach the image at all; without them the run would fail
        // on the image and not on the target the row is about. Adding them leaves the owner's bits
        // alone.
        fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    const ChildResult result = runChild(run);

    // Both are fatal, because the exit code and output of a child that never ran or was stopped
    // say nothing about the writer.
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << "stderr: " << result.err;
    if (c.exitCode == 0) {
        // This holds for the case with a prompt too, so the question must not go to standard
        // error.
        EXPECT_EQ(result.err, "");
        // The size is read from the image on disk, so the 720k row expects "wrote and verified
        // 737280 bytes to " without stating the number itself.
        const auto imageBytes = fs::file_size(dir / c.image);
        const std::string summary = "rawrite: wrote and verified " + std::to_string(imageBytes) + " bytes to ";
        EXPECT_NE(result.out.find(summary), std::string::npos) << result.out;
        // What vouched for the image, then the summary.
        EXPECT_NE(result.out.find("rawrite: no checksum list names this image\n"), std::string::npos) << result.out;
        // Exactly two line ends, also when the writer asks first: a prompt on standard output must
        // not end its line.
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2) << result.out;
    } else {
        // One clear line, and nothing claiming success.
        EXPECT_TRUE(result.err.starts_with("rawrite: ")) << result.err;
        // Together with the checks on the start and the end, a count of one means that standard
        // error holds a single complete line and nothing after it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
        // The expected text goes through substitute as well, since some rows name the target's
        // full path in it, such as "not writing A: ({dir}/a.img)".
        EXPECT_NE(result.err.find(substitute(c.errorHas, dir)), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("wrote"), std::string::npos) << result.out;
    }

    switch (c.after) {
    case After::image: {
        const auto written = contentsOf(target);
        // Fatal, since the next line reads the value.
        ASSERT_TRUE(written.has_value());
        EXPECT_TRUE(sameBytes(*written, readFile(dir / c.image))) << "target differs from " << c.image;
        break;
    }
    case After::untouched: {
        const auto now = contentsOf(target);
        // Presence is compared before contents: a target absent both times passes here and has
        // nothing more to compare, and one that appeared or vanished stops the test before an
        // empty optional is read.
        ASSERT_EQ(now.has_value(), before.has_value()) << (before ? "the target was removed" : "a target was made");
        if (before) {
            EXPECT_TRUE(sameBytes(*now, *before)) << "the target was changed";
        }
        break;
    }
    // The target's contents are left unchecked; the search for leftover temporary files below
    // still runs.
    case After::anything:
        break;
    // Meant for rows without an old target: it asks only that nothing is there, where a row with
    // oldTarget needs untouched.
    case After::removed:
        EXPECT_FALSE(fs::exists(target)) << "the partial file was left";
        break;
    }
    // For the row whose target is the image itself, this compares with newly made bytes instead of
    // the copy read before the run. The string_view makes it a comparison of characters; two const
    // char* would be compared by address.
    if (c.after == After::untouched && c.target == std::string_view{"image.img"}) {
        EXPECT_TRUE(sameBytes(readFile(dir / "image.img"), patternBytes(floppyBytes, 1)));
    }
    // A file is written under a temporary name, which never outlives the run.
    if (!fs::path(c.target).is_absolute() && fs::is_directory(target.parent_path())) {
        // Looks only at the target's own folder, not below it. The condition above leaves out
        // absolute targets, whose folder is not the test's, and the row whose folder does not
        // exist, where the iterator would throw.
        for (const auto& entry : fs::directory_iterator(target.parent_path()))
            EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
    }
}

// The row's name becomes the last part of the test's name, as in
// Writer/WriterCaseTest.BehavesAsDocumented/NoArguments. GoogleTest therefore needs it to be
// unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Writer, WriterCaseTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<WriterCase>& row) { return row.param.name; });

// -h: the usage and every exit code the writer uses, each on its own line.
std::map<int, std::string> documentedExitCodes(const std::string& help) {
    std::map<int, std::string> codes;
    // Starts at the heading so that numbers in the usage text before it are not taken for codes.
    // If the heading is absent, find gives npos and substr throws, which fails the test that
    // called.
    std::istringstream lines(help.substr(help.find("Exit codes:")));
    // Wants an indent, a number, a gap and then text. The heading and continuation lines that do
    // not start with a number fail to match and are skipped.
    const std::regex codeLine(R"(^\s+(\d+)\s+(\S.*)$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, codeLine)) codes[std::stoi(match[1])] = match[2];
    }
    return codes;
}

// Sets no drive variables and gives no other option, so the help has to work without any of them.
ChildResult runHelp() {
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-h"};
    return runChild(run);
}

TEST(WriterHelp, ListsEveryExitCodeOnce) {
    const ChildResult result = runHelp();
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("-f IMAGE"), std::string::npos);
    EXPECT_NE(result.out.find("-d DRIVE:"), std::string::npos);
    EXPECT_NE(result.out.find("-n"), std::string::npos);
    EXPECT_NE(result.out.find("DOS_DRIVE_"), std::string::npos);
    const auto codes = documentedExitCodes(result.out);
    // Equal counts here and the lookup of each entry below work together: with distinct codes in
    // exitCodeTexts, the help can neither lack one nor list one that the program does not define.
    ASSERT_EQ(codes.size(), rawrite::exitCodeTexts.size()) << result.out;
    for (const auto& entry : rawrite::exitCodeTexts) EXPECT_TRUE(codes.contains(rawrite::toInt(entry.code)));
    std::set<std::string> meanings;
    for (const auto& [code, meaning] : codes) meanings.insert(meaning);
    // A set drops repeated texts, so it is smaller than the map as soon as two codes are explained
    // in the same words.
    EXPECT_EQ(meanings.size(), codes.size()) << "two codes share a meaning";
}

// Ties the table to the help: a row that expects a new exit code fails here until -h documents
// that code.
TEST(WriterHelp, DocumentsEveryCodeTheCasesExpect) {
    const auto codes = documentedExitCodes(runHelp().out);
    for (const auto& c : cases()) EXPECT_TRUE(codes.contains(c.exitCode)) << c.name << ": " << c.exitCode;
}

TEST(WriterHelp, WinsOverOtherOptions) {
    ChildRun run;
    // The command is wrong in two other ways, an image that does not exist and no -d, and -h comes
    // last. It must still give the help and exit code 0, so neither fault may be reported before
    // all the options have been read.
    run.args = {TOLVANE_RAWRITE, "-f", "/no/such/image", "-h"};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Exit codes:"), std::string::npos);
}

}  // namespace
}  // namespace rawrite_test
