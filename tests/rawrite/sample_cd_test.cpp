// The sample CD the build makes: every image its index and the utility
// name is there, recognisable, floppy-sized, listed in its checksum list,
// and its writer a DOS stand-in in whose place ours runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "child_run.h"
#include "files.h"
#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/program_choice.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

const fs::path cd = fs::path(TOLVANE_BUILD_DIR) / "sample-cd";

// The first four characters name the directory and what follows, such as the line end, is dropped:
// "1.00" and a newline give "1.00". A shorter text comes back whole.
std::string versionText() {
    const std::string text = readFile(cd / "images/version");
    return text.substr(0, 4);
}

// Comment lines stay in the list, because a line's position, counted from 0, is the number of its
// boot image. Filtering them out here would shift every number.
std::vector<std::string> indexLines() {
    std::vector<std::string> lines;
    std::istringstream in(readFile(cd / "images" / versionText() / "image.idx"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string bootImageName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "boot%04zu.img", number);
    return name;
}

// The data lines' fields 2 to 4 as the utility cuts them: at ';', runs of
// separators as one.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        // Blanks are kept and empty fields dropped: "14;; None; X" gives "14", " None" and " X".
        if (c != ';') {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    // The last field has no ';' after it and would be lost without this.
    if (!field.empty()) fields.push_back(field);
    return fields;
}

// A bootable floppy whose boot sector shows the image's number and the
// drivers of its index line.
void expectBootImage(const fs::path& path, const std::string& text) {
    // An ASSERT in a helper returns from the helper only, so the calling test goes on to the next
    // image.
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    EXPECT_EQ(fs::file_size(path), floppyBytes) << path;
    const std::string sector = readFile(path, 512);
    // Must hold before the next check, since substr(510) throws on a sector shorter than that.
    ASSERT_EQ(sector.size(), 512u);
    EXPECT_EQ(sector.substr(510), "\x55\xAA") << path << ": no boot signature";
    // The closing zero byte is part of the search, so a sector whose text merely begins with the
    // expected line does not match.
    const auto at = sector.find(text + '\0');
    EXPECT_NE(at, std::string::npos) << path << " does not show \"" << text << '"';
}

// Needs a data line of four fields. They still carry their leading blank, which is why no space
// follows SCSI, Ethernet or CD-ROM here: "SCSI" and " None" make "SCSI None".
std::string bootText(std::size_t number, const std::string& line) {
    const auto fields = fieldsOf(line);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04zu", number);
    return "Tolvane boot image " + std::string(digits) + ": SCSI" + fields[1] + ", Ethernet" + fields[2] + ", CD-ROM" +
           fields[3];
}

// mdir's listing of a FAT image, or nothing when mtools is missing.
std::optional<std::string> listing(const fs::path& image) {
    ChildRun run;
    // With -i the image file stands in for a drive, and "::" is its root directory.
    run.args = {"/usr/bin/mdir", "-i", image.string(), "::"};
    // Tells mtools to leave out its sanity checks of the disk's geometry.
    run.env["MTOOLS_SKIP_CHECK"] = "1";
    const ChildResult result = runChild(run);
    if (!result.started || result.exitCode != 0) return std::nullopt;
    return result.out;
}

TEST(SampleCd, VersionFileNamesTheImageDirectory) {
    const std::string text = readFile(cd / "images/version");
    // Four characters for the name and at least one after them.
    ASSERT_GE(text.size(), 5u);
    EXPECT_NE(text.substr(0, 4).find_first_not_of(" \n"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(cd / "images" / versionText()));
}

TEST(SampleCd, IndexHasCommentsAndWellFormedDataLines) {
    // Read raw because indexLines has already cut off the line ends that are checked here.
    const std::string raw = readFile(cd / "images" / versionText() / "image.idx");
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.back(), '\n') << "the last line needs its line end";
    // A carriage return would stay at the end of each line's last field and spoil comparisons such
    // as the one with " None".
    EXPECT_EQ(raw.find('\r'), std::string::npos);
    const auto lines = indexLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0][0], '#') << "the index starts with a comment header";
    std::array<bool, 3> haveNone{};
    std::size_t dataLines = 0;
    bool numberFromTen = false;
    for (std::size_t number = 0; number < lines.size(); ++number) {
        const std::string& line = lines[number];
        // Only comments are passed over. An empty line goes on to the field count and fails there.
        if (!line.empty() && line[0] == '#') continue;
        ++dataLines;
        // The position counts comment lines too, as it does in the image's name.
        numberFromTen = numberFromTen || number >= 10;
        const auto fields = fieldsOf(line);
        // Has to stop the test, because the loop below indexes fields 1 to 3.
        ASSERT_EQ(fields.size(), 4u) << line;
        for (std::size_t i = 1; i < 4; ++i) {
            EXPECT_EQ(fields[i][0], ' ') << "fields after the number begin with a blank: " << line;
            // Each of the three columns must have this value in some row, not all in the same one.
            haveNone[i - 1] = haveNone[i - 1] || fields[i] == " None";
        }
    }
    EXPECT_GE(dataLines, 8u);
    EXPECT_TRUE(numberFromTen) << "some boot image needs a two-digit number";
    EXPECT_TRUE(haveNone[0] && haveNone[1] && haveNone[2]) << "\" None\" rows for SCSI, Ethernet and CD-ROM";
}

TEST(SampleCd, HasEveryBootImageItsIndexNames) {
    const auto lines = indexLines();
    const fs::path dir = cd / "images" / versionText();
    std::size_t boots = 0;
    for (std::size_t number = 0; number < lines.size(); ++number) {
        if (!lines[number].empty() && lines[number][0] == '#') continue;
        expectBootImage(dir / bootImageName(number), bootText(number, lines[number]));
        ++boots;
    }
    // The loop above shows that each data line has its image. Equal counts then show that there is
    // no boot image beyond those.
    std::size_t onDisk = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with("boot")) ++onDisk;
    }
    EXPECT_EQ(onDisk, boots) << "boot images that no index line names";
}

TEST(SampleCd, BootImagesShowTheirLine) {
    // The expected text is written out by hand, so this does not depend on bootText, which the
    // test above uses to build its own.
    const std::string sector = readFile(cd / "images" / versionText() / "boot0014.img", 512);
    EXPECT_NE(sector.find("Tolvane boot image 0014: SCSI None, Ethernet NE2000 compatible, CD-ROM Mitsumi LU005S"),
              std::string::npos);
}

TEST(SampleCd, RootAndRescueAreLabelledFatFloppies) {
    for (const auto& [file, label] : {std::pair{"rootdisk.img", "TOLV_ROOT"}, std::pair{"rescue.img", "TOLV_RESCUE"}}) {
        const fs::path image = cd / "images" / file;
        ASSERT_TRUE(fs::is_regular_file(image)) << image;
        EXPECT_EQ(fs::file_size(image), floppyBytes) << image;
        const auto dir = listing(image);
        // Without mdir there is no listing, so the test fails here and does not skip.
        ASSERT_TRUE(dir.has_value()) << "mdir cannot read " << image;
        EXPECT_NE(dir->find(std::string("Volume in drive : is ") + label), std::string::npos) << *dir;
        // mdir pads the name to eight characters and adds a blank before the extension, hence
        // three blanks after README.
        EXPECT_NE(dir->find("README   TXT"), std::string::npos) << *dir;
    }
}

// Its writer is a DOS program, as on a real CD: ours runs in its place.
TEST(SampleCd, CarriesADosWriterAndTheFipsDocument) {
    const fs::path writer = cd / "dos/rawrite.exe";
    ASSERT_TRUE(fs::is_regular_file(writer));
    EXPECT_EQ(readFile(writer, 2), "MZ");
    EXPECT_TRUE(fs::is_regular_file(cd / "dos/FIPS.DOC"));
    // Must be alive during the call below, which resolves the path on drive D in this process.
    testfixture::ScopedEnv drive("DOS_DRIVE_D", cd.string());
    // The case differs from dos/rawrite.exe on disk, so the lookup has to ignore it.
    const auto choice = platform::chooseProgram("D:\\DOS\\RAWRITE.EXE");
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->ownWriter);
    // Both sides are made canonical so that links or dots in either path do not matter.
    EXPECT_EQ(fs::canonical(choice->hostPath), fs::canonical(TOLVANE_RAWRITE));
}

// Its checksum list names every image on it.
TEST(SampleCd, ListsTheChecksumOfEveryImage) {
    const std::string sums = readFile(cd / "MD5SUMS");
    std::size_t images = 0;
    for (const auto& entry : fs::recursive_directory_iterator(cd / "images")) {
        if (entry.path().extension() != ".img") continue;
        ++images;
        const std::string relative = fs::relative(entry.path(), cd).string();
        // The two blanks before and the line end after make the whole path match, so images/a.img
        // is not found inside a longer name.
        EXPECT_NE(sums.find("  " + relative + "\n"), std::string::npos) << relative;
    }
    EXPECT_GE(images, 3u);
    // One line for each image, so the list holds no entry for anything else.
    EXPECT_EQ(static_cast<std::size_t>(std::count(sums.begin(), sums.end(), '\n')), images);
}

// The parameter is a name in the build directory: the CD as a folder or as an ISO image.
class SampleCdForms : public ::testing::TestWithParam<const char*> {};

// What the utility does for the three floppies, through the program choice,
// from the CD as a folder and as its image, each image checked on the way.
TEST_P(SampleCdForms, ItsWriterWritesItsImagesThroughDosPaths) {
    TempDir dir;
    const std::string drive = (fs::path(TOLVANE_BUILD_DIR) / GetParam()).string();
    // The first line that is no comment gives the number of a boot image that the index names.
    const std::string boot = bootImageName([] {
        const auto lines = indexLines();
        std::size_t n = 0;
        while (n < lines.size() && lines[n][0] == '#') ++n;
        return n;
    }());
    // Each DOS path is paired with the same file in the folder. The folder gives the expected
    // bytes for the ISO image as well, so that run also shows that both forms hold the same
    // images.
    const std::vector<std::pair<std::string, fs::path>> images{
        {"D:\\images\\" + versionText() + "\\" + boot, cd / "images" / versionText() / boot},
        {"D:\\images\\rootdisk.img", cd / "images/rootdisk.img"},
        {"D:\\images\\rescue.img", cd / "images/rescue.img"},
    };
    testfixture::ScopedEnv driveD("DOS_DRIVE_D", drive);
    const auto choice = platform::chooseProgram("D:\\dos\\rawrite.exe");
    ASSERT_TRUE(choice);
    for (const auto& [dosPath, hostPath] : images) {
        ChildRun run;
        run.args = {choice->hostPath, "-f", dosPath, "-d", "A:", "-n"};
        // The writer gets its drives here; driveD above serves chooseProgram. All three images go
        // to the same floppy.img, each replacing the one before.
        run.env = {{"DOS_DRIVE_A", (dir.path() / "floppy.img").string()}, {"DOS_DRIVE_D", drive}};
        const ChildResult result = runChild(run);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << dosPath << ": " << result.err;
        EXPECT_TRUE(sameBytes(readFile(dir.path() / "floppy.img"), readFile(hostPath))) << dosPath;
    }
}

// A byte damaged in one image of the CD image: its list refuses it.
TEST(SampleCdImage, ADamagedImageIsRefusedByItsList) {
    TempDir dir;
    std::string iso = readFile(fs::path(TOLVANE_BUILD_DIR) / "sample-cd.iso");
    // Finds the image inside the ISO by its first sector, which must therefore occur nowhere
    // earlier in it.
    const auto at = iso.find(readFile(cd / "images/rescue.img", 512));
    ASSERT_NE(at, std::string::npos);
    // ISO 9660 keeps a file's data in one run, so 5000 bytes on is still inside rescue.img and
    // past the sector searched for. Flipping one bit always changes the byte and leaves the size
    // as it was.
    iso[at + 5000] = static_cast<char>(iso[at + 5000] ^ 0x01);
    writeFile(dir.path() / "damaged.iso", iso);
    // Stands in the target beforehand, so the last check shows that the refusal came before
    // anything was written.
    writeFile(dir.path() / "floppy.img", "untouched");
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", "D:\\IMAGES\\RESCUE.IMG", "-d", "A:", "-n"};
    run.env = {{"DOS_DRIVE_A", (dir.path() / "floppy.img").string()},
               {"DOS_DRIVE_D", (dir.path() / "damaged.iso").string()}};
    const ChildResult result = runChild(run);
    EXPECT_EQ(result.exitCode, 10) << result.err;
    EXPECT_NE(result.err.find("D:\\MD5SUMS"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(dir.path() / "floppy.img"), "untouched");
}

// Test names may not contain '-' or '.', so the parameters are given plain names.
INSTANTIATE_TEST_SUITE_P(Forms, SampleCdForms, ::testing::Values("sample-cd", "sample-cd.iso"),
                         [](const auto& test) { return std::string(test.param) == "sample-cd" ? "Folder" : "Image"; });

}  // namespace
}  // namespace rawrite_test
