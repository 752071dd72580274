// The check against the CD's checksum lists, by the real writer, on the CD
// as a folder and as an ISO 9660 image made from it (Rock Ridge names: a
// plain one has no name "SHA256SUMS", which is longer than 8.3): a listed image
// that matches is written, one that does not leaves the floppy untouched
// (exit code 10), and an image no list names is written unchecked.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "child_run.h"
#include "files.h"
#include "fixture/digest.h"
#include "fixture/iso_image.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::md5Hex;
using testfixture::sha256Hex;
using testfixture::TempDir;

// The image content the tests put on the CD and look for on the floppy. It is a full floppy long,
// so a write cut short anywhere shows in the comparison. Patterns made with another seed, such as
// 99 further down, stand for changed content of the same length.
const std::string rescue = patternBytes(floppyBytes, 7);
// Well-formed, as SHA-256 has 64 hex digits, so a line with it counts as a real digest that
// disagrees and not as a malformed line to skip.
const std::string wrongSha = std::string(64, 'a');
// Sixteen bytes against the image's full floppy size, so even a partial write over this file is
// noticed.
constexpr const char* untouched = "untouched floppy";

struct ChecksumCase {
    const char* name;
    // Writes the lists below the CD folder given.
    std::function<void(const TempDir&)> lists;
    // Either 0 or 10; the test derives from it what the floppy must hold afterwards.
    int exitCode;
    // Left empty for the cases that succeed: searching for an empty string finds it at position 0,
    // so the check on the error text passes there.
    const char* errorHas = "";
};

// googletest finds this by argument-dependent lookup and shows the case name in failures, where it
// would otherwise dump the struct's raw bytes.
void PrintTo(const ChecksumCase& c, std::ostream* os) { *os << c.name; }

// One line in the form sha256sum writes: digest, two spaces, path. The digest is that of the
// rescue image whatever path is passed, so sha("images/rootdisk.img") gives a digest that does not
// fit that file, which is harmless as long as another image is written.
std::string sha(const std::string& path) { return sha256Hex(rescue) + "  " + path + "\n"; }

// The writer run on D:\images\rescue.img from the CD drive given, onto the
// floppy given.
ChildResult writeRescue(const std::string& drive, const std::string& floppy) {
    ChildRun run;
    // With -n the writer does not stop at a prompt, so no input has to be supplied.
    run.args = {TOLVANE_RAWRITE, "-f", "D:\\images\\rescue.img", "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", floppy}, {"DOS_DRIVE_D", drive}};
    return runChild(run);
}

// The lambdas run inside each test, not while this table is built, so every case writes its lists
// into its own fresh folder.
const std::vector<ChecksumCase> cases{
    {"RootSha256Matches", [](const TempDir& d) { d.write("cd/SHA256SUMS", sha("images/rescue.img")); }, 0},
    {"FolderMd5WithStarMatches",
     [](const TempDir& d) { d.write("cd/images/MD5SUMS", md5Hex(rescue) + " *rescue.img\n"); }, 0},
    {"DotSlashAndOtherCaseMatch",
     [](const TempDir& d) { d.write("cd/md5sum.txt", md5Hex(rescue) + "  ./IMAGES/Rescue.IMG\r\n"); }, 0},
    {"UpperCaseHexMatches",
     [](const TempDir& d) {
         std::string hex = md5Hex(rescue);
         // Going through unsigned char is required by toupper, whose behaviour is undefined for
         // negative char values.
         for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         d.write("cd/images/CHECKSUM.MD5", hex + "  rescue.img\n");
     },
     0},
    {"MalformedLinesForOtherFilesAreSkipped",
     [](const TempDir& d) {
         // Three ways to be malformed: no digest at all, 63 digits instead of 64, and 64
         // characters of which the first two are not hex. The good line comes last, so the reader
         // has to get past all three to find it.
         d.write("cd/SHA256SUMS", "not a line\n" + wrongSha.substr(1) + "  images/rootdisk.img\n" +
                                      "zz" + wrongSha.substr(2) + "  images/rootdisk.img\n" + sha("images/rescue.img"));
     },
     0},
    {"TwoLinesThatAgree",
     [](const TempDir& d) { d.write("cd/SHA256SUMS", sha("images/rescue.img") + sha("./images/rescue.img")); }, 0},
    {"NoListAtAll", [](const TempDir&) {}, 0},
    {"ListWithoutTheImage", [](const TempDir& d) { d.write("cd/SHA256SUMS", sha("images/rootdisk.img")); }, 0},
    {"RootListDiffers",
     [](const TempDir& d) { d.write("cd/SHA256SUMS", wrongSha + "  images/rescue.img\n"); }, 10,
     "does not match checksum list D:\\SHA256SUMS"},
    {"FolderListDiffers", [](const TempDir& d) { d.write("cd/images/MD5SUMS", std::string(32, '0') + "  rescue.img\n"); },
     10, "the CD is damaged"},
    {"OneListMatchesAndAnotherDiffers",
     [](const TempDir& d) {
         // The root list agrees and the folder's list does not. One match must not outweigh a
         // mismatch elsewhere, and the error has to name the list that differs.
         d.write("cd/SHA256SUMS", sha("images/rescue.img"));
         d.write("cd/images/MD5SUMS", std::string(32, '0') + "  rescue.img\n");
     },
     10, "MD5SUMS"},
    {"TwoLinesThatDisagree",
     [](const TempDir& d) { d.write("cd/SHA256SUMS", sha("images/rescue.img") + wrongSha + "  images/rescue.img\n"); },
     10, "D:\\images\\rescue.img"},
    // As large as the md5sum.txt of a distribution's DVD, the image's line last.
    {"ListOfSixteenHundredKilobytes",
     [](const TempDir& d) {
         std::string list;
         // Each line is 76 bytes plus the digits of the number, 81 from 10000 on, so the loop ends
         // after about twenty thousand lines. The size is tested before each append, so the list
         // may exceed the limit by less than one line.
         for (int i = 0; list.size() < 1'600'000; ++i)
             list += md5Hex(std::to_string(i)) + "  ./pool/main/p/package" + std::to_string(i) + "/package_1.0_all.deb\n";
         d.write("cd/md5sum.txt", list + md5Hex(rescue) + "  ./images/rescue.img\n");
     },
     0},
};

enum class CdForm { folder, image };
void PrintTo(CdForm form, std::ostream* os) { *os << (form == CdForm::folder ? "Folder" : "Image"); }

// Each list case runs once per form of the CD, so reading a folder and reading an ISO image are
// held to the same results.
class ChecksumCheck : public ::testing::TestWithParam<std::tuple<CdForm, ChecksumCase>> {};

TEST_P(ChecksumCheck, WritesOnlyWhatTheListsVouchFor) {
    const auto& [form, c] = GetParam();
    // Only the image form needs xorriso; the folder form still runs on machines without it.
    if (form == CdForm::image && !testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    dir.write("cd/images/rescue.img", rescue);
    dir.write("cd/images/rootdisk.img", "another image");
    // The lists have to be in the folder before the ISO is made from it, or the image would carry
    // none and the mismatch cases would be written unchecked.
    c.lists(dir);
    std::string drive = dir.file("cd");
    if (form == CdForm::image) {
        std::string why;
        ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), dir.file("cd.iso"), testfixture::IsoNames::rockRidge, why))
            << why;
        drive = dir.file("cd.iso");
    }
    const std::string floppy = dir.write("floppy.img", untouched);
    const ChildResult result = writeRescue(drive, floppy);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two floppy images.
    EXPECT_TRUE(readFile(floppy) == (c.exitCode == 0 ? rescue : std::string(untouched)));
    // Every mismatch must name both the image and the damage, whichever fragment its row looks
    // for.
    if (c.exitCode == 10) {
        EXPECT_NE(result.err.find("rescue.img does not match checksum list"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("the CD is damaged"), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ChecksumCheck,
                         ::testing::Combine(::testing::Values(CdForm::folder, CdForm::image), ::testing::ValuesIn(cases)),
                         [](const auto& test) {
                             // The prefix keeps test names unique, as googletest demands:
                             // NoListAtAll becomes Folder_NoListAtAll and Image_NoListAtAll.
                             return std::string(std::get<0>(test.param) == CdForm::folder ? "Folder_" : "Image_") +
                                    std::get<1>(test.param).name;
                         });

// An image given as a host path is checked against the lists in its folder.
TEST(ChecksumCheckHostPath, UsesTheListBesideTheImage) {
    TempDir dir;
    const std::string image = dir.write("images/rescue.img", rescue);
    // The path is relative to the list's own folder, and no drive D: is set, so the list can only
    // be found through the image's host path.
    dir.write("images/SHA256SUMS", wrongSha + "  rescue.img\n");
    const std::string floppy = dir.write("floppy.img", untouched);
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", image, "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", floppy}};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 10) << result.err;
    EXPECT_EQ(readFile(floppy), untouched);
}

// Bad CD images as drive D: a clear message, exit code 2, nothing written.
struct BadCd {
    const char* name;
    // Builds the bad image in the test's folder, and must run before the writer is started on the
    // path it returns.
    std::function<std::string(const TempDir&)> make;  // the drive's host path
    const char* errorHas;
};

void PrintTo(const BadCd& c, std::ostream* os) { *os << c.name; }

const std::vector<BadCd> badCds{
    {"NotAnIso", [](const TempDir& d) { return d.write("x.iso", std::string(70000, 'x')); }, "not an ISO 9660 image"},
    {"EmptyFile", [](const TempDir& d) { return d.write("x.iso", ""); }, "empty"},
    {"TruncatedIso",
     [](const TempDir& d) {
         d.write("cd/images/rescue.img", rescue);
         std::string why;
         testfixture::makeIso(d.file("cd"), d.file("full.iso"), testfixture::IsoNames::plain, why);
         const std::string all = readFile(d.file("full.iso"));
         // Finds where the image's data starts in the ISO and keeps 1000 bytes of it. The
         // directory still gives the full length, so the file reaches beyond the end of the ISO.
         return d.write("x.iso", all.substr(0, all.find(rescue.substr(0, 4096)) + 1000));
     },
     "past its end"},
    {"NoSuchFileOnTheCd",
     [](const TempDir& d) {
         // The images folder exists on this CD, so the lookup fails at the file name and not
         // earlier at the folder.
         d.write("cd/images/other.img", "x");
         std::string why;
         testfixture::makeIso(d.file("cd"), d.file("x.iso"), testfixture::IsoNames::plain, why);
         return d.file("x.iso");
     },
     "no such file on the CD"},
    // The parser would loop for ever: its reader is killed after its deadline.
    {"ContinuationLoop",
     [](const TempDir& d) {
         d.write("cd/images/rescue.img", rescue);
         std::string why;
         // Rock Ridge names are needed here, because continuation areas belong to the extension
         // records that a plain image lacks. The finished ISO is then patched in place.
         testfixture::makeIso(d.file("cd"), d.file("x.iso"), testfixture::IsoNames::rockRidge, why);
         testfixture::loopIsoContinuation(d.file("x.iso"), "IMAGES");
         return d.file("x.iso");
     },
     "the CD image could not be read"},
};

class BadCdImages : public ::testing::TestWithParam<BadCd> {};

TEST_P(BadCdImages, AreToldAndNothingIsWritten) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    const std::string drive = GetParam().make(dir);
    const std::string floppy = dir.write("floppy.img", untouched);
    const ChildResult result = writeRescue(drive, floppy);
    // For the looping image this also shows that the writer gave up by itself, before the test's
    // own time limit.
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find(GetParam().errorHas), std::string::npos) << result.err;
    EXPECT_EQ(readFile(floppy), untouched);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCdImages, ::testing::ValuesIn(badCds),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rawrite_test

namespace rawrite_test {
namespace {

// The image changes on the CD after the check, while the writer waits at its
// prompt: what reaches the floppy is the bytes that were checked.
TEST(ChecksumCheckThenWrite, WritesTheBytesItChecked) {
    TempDir dir;
    const std::string image = dir.write("cd/images/rescue.img", rescue);
    dir.write("cd/SHA256SUMS", sha("images/rescue.img"));
    const std::string floppy = dir.write("floppy.img", untouched);
    int toChild[2], fromChild[2];
    // Close-on-exec leaves the child only the copies made by dup2 below. If it inherited the write
    // end of its own input, it would never see end of file there.
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    // Nothing here reads the child's errors, so they are discarded rather than left to fill a
    // pipe.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Without -n, so that the writer stops at its prompt and leaves time to change the image.
    std::vector<std::string> words{TOLVANE_RAWRITE, "-f", "D:\\images\\rescue.img", "-d", "A:"};
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must not be changed or destroyed before
    // the spawn.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string driveA = "DOS_DRIVE_A=" + floppy, driveD = "DOS_DRIVE_D=" + dir.file("cd");
    // The child's whole environment: the two drives and nothing inherited from the test.
    std::vector<char*> envp{driveA.data(), driveD.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);

    // Wait, with a deadline, for the prompt: the check is behind it.
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The search covers all output so far, since the prompt may arrive split over two reads.
    while (out.find("press Enter") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fromChild[0], POLLIN, 0};
        // A wait of at most 100 ms lets the loop look at the deadline again even when the child
        // stays silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t got = ::read(fromChild[0], buffer, sizeof buffer);
        // Zero means the child closed its output, seen here only because the parent closed its own
        // copy of the write end.
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    // Not fatal on purpose: the steps below must still run, so that the child gets its input
    // closed and is waited for.
    EXPECT_NE(out.find("press Enter"), std::string::npos) << out;
    // Same length, other bytes, and the list stays as it was. A writer that read the image again
    // would either put these bytes on the floppy or fail the check.
    writeFile(image, patternBytes(floppyBytes, 99));
    EXPECT_EQ(::write(toChild[1], "\n", 1), 1);
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(fromChild[0]);
    // The exit status means something only if the child ended by itself, so that is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(readFile(floppy) == rescue) << "the floppy holds what was checked";
}

}  // namespace
}  // namespace rawrite_test

namespace rawrite_test {
namespace {

// A CD image is a read-only drive: it is never the floppy written.
TEST(CdImageAsTarget, IsRefusedAndLeftAsItWas) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    dir.write("cd/images/rescue.img", rescue);
    std::string why;
    ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), dir.file("cd.iso"), testfixture::IsoNames::plain, why)) << why;
    const std::string before = readFile(dir.file("cd.iso"));
    ChildRun run;
    // The image comes from the folder by host path and no drive D: is set, so the refusal rests on
    // the target being an ISO image and not on it being the CD in use.
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("cd/images/rescue.img"), "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", dir.file("cd.iso")}};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 4) << result.err;
    EXPECT_NE(result.err.find("read only"), std::string::npos) << result.err;
    EXPECT_TRUE(readFile(dir.file("cd.iso")) == before);
}

}  // namespace
}  // namespace rawrite_test
