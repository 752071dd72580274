// Drive letters and the translation of DOS paths to host paths.
#include "platform/drives.h"
#include "platform/floppy_drives.h"

#include <unistd.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"

namespace {

using testfixture::ScopedEnv;
using testfixture::TempDir;

struct DriveCase {
    const char* name;
    char letter;
    // nullopt means that the letter stands for no drive at all.
    std::optional<std::string> root;
};

void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

// A and B unnamed are this machine's floppy drives (found over made-up trees
// in the floppy discovery's own tests): /dev/fd0 and no B where it has none.
std::optional<std::string> machineFloppy(char letter) {
    // An empty string means no such floppy drive; it becomes nullopt so that it compares equal to
    // what driveRoot gives for a letter without a drive.
    std::string drive = platform::defaultFloppyDrive(letter);
    if (drive.empty()) return std::nullopt;
    return drive;
}

class DriveLetters : public ::testing::TestWithParam<DriveCase> {};

// The environment names Q and d; A, C and D keep their defaults unless named.
TEST_P(DriveLetters, StandFor) {
    // The variables of the letters with defaults are cleared first, or a drive set in the
    // environment of the test run would hide the default under test.
    ScopedEnv a("DOS_DRIVE_A", std::nullopt);
    ScopedEnv c("DOS_DRIVE_C", std::nullopt);
    ScopedEnv d("DOS_DRIVE_D", std::nullopt);
    ScopedEnv b("DOS_DRIVE_B", std::nullopt);
    ScopedEnv q("DOS_DRIVE_Q", "/srv/q");
    ScopedEnv z("DOS_DRIVE_Z", "");
    EXPECT_EQ(platform::driveRoot(GetParam().letter), GetParam().root);
}

// Either case of a letter reads the upper-case variable: 'q' finds DOS_DRIVE_Q. '@', '[' and '{'
// are the direct neighbours of the letter ranges and catch a bound that is off by one. 0xC4 is 'D'
// (0x44) with the high bit set, so a lookup that dropped that bit would wrongly answer
// /media/cdrom.
INSTANTIATE_TEST_SUITE_P(
    DriveCases, DriveLetters,
    ::testing::Values(DriveCase{"DefaultA", 'A', machineFloppy('A')}, DriveCase{"DefaultC", 'C', "/"},
                      DriveCase{"DefaultD", 'D', "/media/cdrom"},
                      DriveCase{"LowerCaseA", 'a', machineFloppy('A')},
                      DriveCase{"LowerCaseD", 'd', "/media/cdrom"},
                      DriveCase{"FromEnvironment", 'Q', "/srv/q"},
                      DriveCase{"FromEnvironmentLowerCase", 'q', "/srv/q"},
                      DriveCase{"DefaultB", 'B', machineFloppy('B')},
                      DriveCase{"UnmappedLowerCase", 'x', std::nullopt},
                      DriveCase{"EmptyValueIsNoDrive", 'Z', std::nullopt},
                      DriveCase{"Digit", '1', std::nullopt}, DriveCase{"Colon", ':', std::nullopt},
                      DriveCase{"Backslash", '\\', std::nullopt},
                      DriveCase{"JustBeforeA", '@', std::nullopt},
                      DriveCase{"JustAfterZ", '[', std::nullopt},
                      DriveCase{"JustAfterLowerZ", '{', std::nullopt},
                      DriveCase{"Nul", '\0', std::nullopt},
                      DriveCase{"HighByte", static_cast<char>(0xC4), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DriveRoot, EnvironmentOverridesADefault) {
    ScopedEnv d("DOS_DRIVE_D", "/mnt/cd");
    EXPECT_EQ(platform::driveRoot('D'), "/mnt/cd");
    EXPECT_EQ(platform::driveRoot('d'), "/mnt/cd");
}

// A CD-like tree with names in several cases.
class PathTranslation : public ::testing::Test {
protected:
    // Upper, lower and mixed case names all occur, so a lookup that merely changed the whole path
    // to one case would miss some of them.
    void SetUp() override {
        dir.write("images/version", "1.00\n");
        dir.write("images/1.00/image.idx", "x\n");
        dir.write("DOS/RAWRITE.EXE", "");
        dir.makeDir("Mixed/Sub");
    }
    // The path becomes a plain string here, so that root() + "/images" appends text and the
    // expected values are compared character by character.
    std::string root() const { return dir.path(); }
    TempDir dir;
    // Must stay declared after dir: members are initialised in order of declaration, and this one
    // reads dir.path().
    ScopedEnv drive{"DOS_DRIVE_D", dir.path()};
    ScopedEnv unmapped{"DOS_DRIVE_Q", std::nullopt};
};

struct PathCase {
    const char* name;
    const char* dos;
    // Appended to the root unchanged, so "" expects the root itself without a trailing slash.
    const char* below;  // expected host path below the drive root
};

// Joining the fixture with WithParamInterface lets the TEST_P cases use the same tree as the
// TEST_F tests below.
class PathCases : public PathTranslation, public ::testing::WithParamInterface<PathCase> {};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

TEST_P(PathCases, FindTheHostFile) {
    EXPECT_EQ(platform::hostPath(GetParam().dos), root() + GetParam().below);
}

// Names that exist take their spelling on disk, and from the first missing one on the rest stays
// as written: IMAGES\Missing\Deep gives images/Missing/Deep. ".." removes the part before it even
// when that part is missing or a file: IMAGES\VERSION\..\.. is back at the root, where Dos is then
// matched to DOS.
INSTANTIATE_TEST_SUITE_P(
    DosPaths, PathCases,
    ::testing::Values(
        PathCase{"AsWritten", "D:\\images\\version", "/images/version"},
        PathCase{"UpperCaseFindsLower", "D:\\IMAGES\\VERSION", "/images/version"},
        PathCase{"MixedCaseFindsLower", "D:\\IMAGES\\Version", "/images/version"},
        PathCase{"LowerCaseFindsUpper", "d:\\dos\\rawrite.exe", "/DOS/RAWRITE.EXE"},
        PathCase{"MixedFindsMixed", "D:\\MIXED\\sub", "/Mixed/Sub"},
        PathCase{"DeeperComponents", "D:\\Images\\1.00\\IMAGE.IDX", "/images/1.00/image.idx"},
        PathCase{"SlashesSeparateToo", "D:/IMAGES/version", "/images/version"},
        PathCase{"DoubledSeparators", "D:\\\\images\\\\version", "/images/version"},
        PathCase{"DotComponents", "D:\\.\\images\\.\\version", "/images/version"},
        PathCase{"NoRootAfterDrive", "d:images\\version", "/images/version"},
        PathCase{"DriveAlone", "D:", ""}, PathCase{"DriveRoot", "D:\\", ""},
        PathCase{"MissingKeptAsWritten", "D:\\IMAGES\\Missing\\Deep", "/images/Missing/Deep"},
        PathCase{"DotDotGoesUp", "D:\\images\\1.00\\..\\VERSION", "/images/version"},
        PathCase{"DotDotClampedAtRoot", "D:\\..\\..\\images\\version", "/images/version"},
        PathCase{"DotDotAtRootStays", "D:\\images\\..\\..", ""},
        PathCase{"BackFromAMissingFolderLooksAgain", "D:\\Missing\\..\\IMAGES\\VERSION", "/images/version"},
        PathCase{"BackFromAMissingFileLooksAgain", "D:\\IMAGES\\Missing\\..\\VERSION", "/images/version"},
        PathCase{"EachFolderListedForItsOwnNames", "D:\\IMAGES\\VERSION\\..\\..\\Dos\\rawrite.exe",
                 "/DOS/RAWRITE.EXE"}),
    [](const auto& test) { return std::string(test.param.name); });

// A colon in second place marks a drive even after a character that is no letter, so "1:" and "::"
// give nullopt and are not taken as names in the current directory.
TEST_F(PathTranslation, NoDriveNoPath) {
    EXPECT_EQ(platform::hostPath("Q:\\images\\version"), std::nullopt);
    EXPECT_EQ(platform::hostPath("1:\\images\\version"), std::nullopt);
    EXPECT_EQ(platform::hostPath("::\\x"), std::nullopt);
}

// The slash that ends the root must not be doubled in the result, which the string comparison
// would show.
TEST_F(PathTranslation, RootWithTrailingSlash) {
    ScopedEnv slashed("DOS_DRIVE_E", root() + "/");
    EXPECT_EQ(platform::hostPath("E:\\IMAGES\\version"), root() + "/images/version");
}

// C stands for "/", so the host path of the tree can follow "C:" directly; the result begins with
// one slash, not two.
TEST_F(PathTranslation, DefaultDriveC) {
    ScopedEnv c("DOS_DRIVE_C", std::nullopt);
    EXPECT_EQ(platform::hostPath(std::string("C:") + root() + "\\IMAGES"), root() + "/images");
}

// A folder looked in for several names answers for each what the whole
// path would, however often it was listed before.
TEST_F(PathTranslation, FolderAnswersAsTheWholePath) {
    for (const char* folder : {"D:\\IMAGES\\", "d:", "D:\\Missing\\", "D:\\IMAGES\\1.00\\..\\..\\DOS\\"}) {
        // One object answers all the names in turn, so later answers also show that earlier
        // lookups, found or not, left nothing behind that changes them.
        const platform::DosFolder inFolder(folder);
        // The names include ones that climb out of the folder, past the drive's root for the
        // shallow folders, and "", which asks for the folder itself.
        for (const char* name : {"VERSION", "version", "1.00\\IMAGE.IDX", "Missing", "..\\dos\\Rawrite.exe",
                                 "RAWRITE.EXE", "..\\..\\mixed\\SUB", ""})
            EXPECT_EQ(inFolder.path(name), platform::hostPath(std::string(folder) + name)) << folder << name;
    }
    EXPECT_EQ(platform::DosFolder("Q:\\images\\").path("version"), std::nullopt);
    // The length 16 takes in the NUL but not the backslash after it. The path ends at that NUL, so
    // the "images" appended later is ignored and the root is the answer.
    EXPECT_EQ(platform::DosFolder(std::string("D:\\images\\..\\..\0\\", 16)).path("images"), root());
}

// A name is known to be absent only when a folder on its way was listed
// and lacks it; a folder that cannot be listed tells nothing.
TEST_F(PathTranslation, FolderTellsWhatIsKnownAbsent) {
    struct Case {
        const char* folder;
        const char* name;
        bool absent;
    };
    for (const Case& c : {Case{"D:\\IMAGES\\", "VERSION", false}, Case{"D:\\IMAGES\\", "Missing", true},
                          Case{"D:\\IMAGES\\", "Missing\\Deeper", true},
                          Case{"D:\\IMAGES\\", "Missing\\..\\Version", false},
                          Case{"D:\\Missing\\", "version", true}, Case{"D:\\Missing\\..\\", "images", false},
                          Case{"D:\\images\\version\\", "x", false}}) {
        const auto found = platform::DosFolder(c.folder).find(c.name);
        // Stops the test here on an empty result, as the next lines dereference it.
        ASSERT_TRUE(found.has_value()) << c.folder << c.name;
        // The path is filled in for absent names too, and matches what hostPath gives for the
        // whole path.
        EXPECT_EQ(found->path, platform::hostPath(std::string(c.folder) + c.name)) << c.folder << c.name;
        EXPECT_EQ(found->absent, c.absent) << c.folder << c.name;
    }
}

// Paths without a drive are taken from the current directory.
class InDirectory {
public:
    // The old directory is read in the initialiser, before the body changes it. The current
    // directory belongs to the whole process, so it has to be put back for the tests that follow.
    explicit InDirectory(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // A copy would restore the directory a second time, at the end of its own life.
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
    ~InDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST_F(PathTranslation, WithoutDriveRelativeToCurrentDirectory) {
    // A local of the test body, so the old directory is back before the fixture's dir is
    // destroyed.
    InDirectory here(root());
    EXPECT_EQ(platform::hostPath("IMAGES\\VERSION"), "images/version");
    EXPECT_EQ(platform::hostPath("images\\1.00\\..\\version"), "images/version");
    // Without a drive there is no root to stop at, so a leading ".." is kept, where D:\.. would
    // stay at the drive's root.
    EXPECT_EQ(platform::hostPath("..\\x"), "../x");
}

TEST_F(PathTranslation, WithoutDriveAbsolute) {
    // A path that begins with a slash is absolute on the host: no drive variable takes part, yet
    // names are still matched in any case.
    EXPECT_EQ(platform::hostPath(root() + "/IMAGES/Version"), root() + "/images/version");
}

}  // namespace
