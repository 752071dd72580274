// Where the writer looks for checksum lists and what it tells, through the
// real writer: a list that is there but cannot be read stops the write, an
// image given as a host path is checked against the lists in its folder and
// in every folder above it up to its file system's root (the CD's mount
// point) and no further, and the report channel carries the check's
// percentage and what vouched for the image.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "files.h"
#include "fixture/digest.h"
#include "fixture/iso_image.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::md5Hex;
using testfixture::TempDir;

const std::string rescue = patternBytes(floppyBytes, 31);
constexpr const char* untouched = "untouched floppy";
const std::string goodLine = md5Hex(rescue) + "  images/rescue.img\n";
const std::string wrongLine = std::string(32, '0') + "  images/rescue.img\n";

ChildResult writeRescue(const std::string& image, const std::string& floppy, const std::string& driveD = {},
                        bool asNobody = false) {
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", image, "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", floppy}};
    if (!driveD.empty()) run.env["DOS_DRIVE_D"] = driveD;
    run.asNobody = asNobody;
    return runChild(run);
}

// A list that is there but cannot be read.
struct UnreadableCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    bool onImageToo;  // the same on an ISO made from the folder
    const char* errorHas;
    bool asNobody = false;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

const std::vector<UnreadableCase> unreadableCases{
    {"RootListIsADirectory",
     [](const TempDir& d) {
         d.write("cd/MD5SUMS/inside", "x");
         d.write("cd/SHA256SUMS", "");
     },
     true, "cannot read checksum list D:\\MD5SUMS: Is a directory"},
    {"FolderListIsADirectory", [](const TempDir& d) { d.write("cd/images/md5sum.txt/inside", "x"); }, true,
     "cannot read checksum list D:\\images\\md5sum.txt: Is a directory"},
    // Root reads any file: the writer runs as nobody for this one.
    {"ListNotReadable", [](const TempDir& d) { d.write("cd/MD5SUMS", goodLine, 0200); }, false,
     "cannot read checksum list D:\\MD5SUMS: Permission denied", true},
    // Not to be opened by nobody, and a directory all the same.
    {"DirectoryListNotReadable",
     [](const TempDir& d) {
         d.write("cd/MD5SUMS/inside", "x");
         fs::permissions(d.file("cd/MD5SUMS"), fs::perms::owner_all);
     },
     false, "cannot read checksum list D:\\MD5SUMS: Is a directory", true},
    // Opened without waiting for a writer, and refused.
    {"ListIsAFifo", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("cd/MD5SUMS").c_str(), 0644), 0); }, false,
     "cannot read checksum list D:\\MD5SUMS: not a regular file"},
};

class UnreadableList : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableList, StopsTheWriteWithTheSystemsReason) {
    const UnreadableCase& c = GetParam();
    TempDir dir;
    dir.write("cd/images/rescue.img", rescue);
    c.make(dir);
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    std::vector<std::string> drives{dir.file("cd")};
    if (c.onImageToo && testfixture::canMakeIso()) {
        std::string why;
        ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), dir.file("cd.iso"), testfixture::IsoNames::rockRidge, why))
            << why;
        drives.push_back(dir.file("cd.iso"));
    }
    for (const std::string& drive : drives) {
        const std::string floppy = dir.write("floppy.img", untouched, 0666);
        const ChildResult result = writeRescue("D:\\images\\rescue.img", floppy, drive, c.asNobody);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 10) << drive << ": " << result.err;
        EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << drive << ": " << result.err;
        EXPECT_EQ(readFile(floppy), untouched) << drive;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, UnreadableList, ::testing::ValuesIn(unreadableCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The manual's first example, -f /media/cdrom/images/rescue.img: the lists
// in the image's folder and in the CD's root, named as host paths.
struct HostCase {
    const char* name;
    const char* listAt;  // below the CD folder
    std::string text;
    int exitCode;
    const char* reason = "";  // after the list's name, for a refusal
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

const std::vector<HostCase> hostCases{
    {"RootListVouches", "MD5SUMS", goodLine, 0},
    {"RootListDiffers", "MD5SUMS", wrongLine, 10, ": line 1: its checksum differs"},
    {"FolderListVouches", "images/MD5SUMS", md5Hex(rescue) + " *rescue.img\n", 0},
    {"FolderListMalformed", "images/MD5SUMS", "xyz *rescue.img\n", 10, ": line 1 names it with a checksum of 3"},
    {"ListTwoFoldersUp", "../MD5SUMS", std::string(32, '0') + "  cd/images/rescue.img\n", 10,
     ": line 1: its checksum differs"},
};

class HostPathLists : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostPathLists, AreTheFoldersOfTheImageUpToItsRoot) {
    const HostCase& c = GetParam();
    TempDir dir;
    const std::string image = dir.write("top/cd/images/rescue.img", rescue);
    dir.write(std::string("top/cd/") + c.listAt, c.text);
    const std::string floppy = dir.write("floppy.img", untouched);
    const ChildResult result = writeRescue(image, floppy);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, c.exitCode) << result.err << result.out;
    // The image's own folder as it was given, the folders above it by their real paths.
    const fs::path at = dir.file("top/cd/" + std::string(c.listAt));
    const std::string list = at.parent_path() == fs::path(image).parent_path()
                                 ? at.string()
                                 : (fs::canonical(at.parent_path()) / at.filename()).string();
    if (c.exitCode == 0) {
        EXPECT_NE(result.out.find("rawrite: checked against " + list + "\n"), std::string::npos) << result.out;
        EXPECT_TRUE(readFile(floppy) == rescue);
    } else {
        EXPECT_NE(result.err.find("checksum list " + list + c.reason), std::string::npos) << result.err;
        EXPECT_EQ(readFile(floppy), untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, HostPathLists, ::testing::ValuesIn(hostCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A file system of its own mounted as the CD: its root is as far up as
// the lists are looked for. Needs root and tmpfs.
class MountedCd {
public:
    explicit MountedCd(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        mounted_ = ::geteuid() == 0 && ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=8m") == 0;
    }
    ~MountedCd() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    MountedCd(const MountedCd&) = delete;
    MountedCd& operator=(const MountedCd&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST(HostPathMountPoint, ListsAboveTheCdsMountPointAreNotLookedAt) {
    TempDir dir;
    const MountedCd cd(dir.path() / "media" / "cdrom");
    if (!cd.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const std::string image = dir.write("media/cdrom/images/rescue.img", rescue);
    // Above the mount point, in the folder the CD is mounted in: not the CD's.
    dir.write("media/MD5SUMS", std::string(32, '0') + "  cdrom/images/rescue.img\n");
    const std::string floppy = dir.write("floppy.img", untouched);

    const ChildResult unlisted = writeRescue(image, floppy);
    EXPECT_EQ(unlisted.exitCode, 0) << unlisted.err;
    EXPECT_NE(unlisted.out.find("rawrite: no checksum list names this image\n"), std::string::npos) << unlisted.out;

    const std::string root = fs::canonical(dir.path() / "media" / "cdrom").string();
    dir.write("media/cdrom/SHA256SUMS", testfixture::sha256Hex(rescue) + "  images/rescue.img\n");
    const ChildResult listed = writeRescue(image, floppy);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("rawrite: checked against " + root + "/SHA256SUMS\n"), std::string::npos) << listed.out;

    dir.write("media/cdrom/MD5SUMS", wrongLine);
    writeFile(floppy, untouched);
    const ChildResult damaged = writeRescue(image, floppy);
    EXPECT_EQ(damaged.exitCode, 10) << damaged.err;
    EXPECT_NE(damaged.err.find("checksum list " + root + "/MD5SUMS: line 1: its checksum differs"), std::string::npos)
        << damaged.err;
    EXPECT_EQ(readFile(floppy), untouched);
}

// The report lines of the check: its percentage rising to 100 while the
// lists are read and the image hashed, and what vouched for the image
// before the last percent, so that a program holding the writer there
// shows it.
std::vector<std::string> checkReports(const TempDir& dir, const std::string& floppy) {
    ChildRun run;
    run.args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 3>\"$REPORTS\"", TOLVANE_RAWRITE, "-f", "D:\\images\\rescue.img",
                "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", floppy},
               {"DOS_DRIVE_D", dir.file("cd")},
               {"REPORTS", dir.file("reports")},
               {"TOLVANE_REPORT_FD", "3"}};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream in(dir.read("reports"));
    for (std::string line; std::getline(in, line);) {
        if (line == "phase write") break;
        lines.push_back(line);
    }
    return lines;
}

TEST(ChecksumReport, TellsTheChecksPercentageAndThenWhatVouched) {
    TempDir dir;
    dir.write("cd/images/rescue.img", rescue);
    std::string list;
    for (int i = 0; list.size() < 1'600'000; ++i) list += md5Hex(std::to_string(i)) + "  ./pool/p" + std::to_string(i) + ".deb\n";
    dir.write("cd/md5sum.txt", list + md5Hex(rescue) + "  ./images/rescue.img\n");
    const std::string floppy = dir.write("floppy.img", untouched);
    const std::vector<std::string> lines = checkReports(dir, floppy);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "phase check");
    std::vector<int> percents;
    for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i].starts_with("percent ")) << lines[i];
        percents.push_back(std::stoi(lines[i].substr(8)));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()) &&
                std::adjacent_find(percents.begin(), percents.end()) == percents.end());
    EXPECT_GT(percents.size(), 20u) << "the percentage moves while the list is read and the image hashed";
    EXPECT_EQ(percents.front(), 0);
    EXPECT_LT(percents.back(), 100);
    EXPECT_EQ(lines[lines.size() - 2], "vouch checked against D:\\md5sum.txt");
    EXPECT_EQ(lines.back(), "percent 100");
}

TEST(ChecksumReport, SaysWhenNoListNamesTheImage) {
    TempDir dir;
    dir.write("cd/images/rescue.img", rescue);
    dir.write("cd/MD5SUMS", md5Hex("x") + "  images/rootdisk.img\n");
    const std::string floppy = dir.write("floppy.img", untouched);
    const std::vector<std::string> lines = checkReports(dir, floppy);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "vouch no checksum list names this image");
    EXPECT_EQ(lines.back(), "percent 100");
}

}  // namespace
}  // namespace rawrite_test
