// The Make Disks sequence with our own writer on the CD, and image files that
// are missing, empty or larger than a floppy: each floppy is reported on its
// own, and a floppy is written only from a sound image.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "fixture/digest.h"
#include "scenario/program_script.h"
#include "support/scripted_run.h"

namespace scenario {
namespace {

using testsupport::ProgramRun;
using testsupport::screenDump;

constexpr const char* index1 = "#\n0001; None; None; Acme CD\n";
constexpr std::size_t floppySize = 1474560;

std::string image(char fill) { return std::string(floppySize, fill); }

constexpr const char* created = "Disk Created Successfully";
constexpr const char* notCreated = "Disk NOT created successfully";

// What the floppy holds after each of the three disks.
struct Floppies {
    std::string afterBoot, afterRoot, afterRescue;
};

// Make Disks with no cards chosen, each floppy answered "y" and its report
// expected in turn, then the program ended.
Floppies makeThreeDisks(const std::string& floppy, const std::array<const char*, 3>& reports) {
    ProgramRun run;
    auto& t = run.term;
    noCardsToCdRomDialog(t);
    t.key(keys::TAB);
    t.key(keys::ENTER);
    Floppies floppies;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        t.keys("y");
        t.then([&t, report = reports[i]] { EXPECT_TRUE(t.contains(report)) << screenDump(t); });
        t.key(keys::ENTER);
        std::string* written = i == 0 ? &floppies.afterBoot : i == 1 ? &floppies.afterRoot : nullptr;
        if (written) t.then([floppy, written] { *written = testfixture::readFile(floppy).value_or(""); });
    }
    t.key(keys::ESC);
    t.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    floppies.afterRescue = testfixture::readFile(floppy).value_or("");
    return floppies;
}

struct ImageCase {
    const char* name;
    std::optional<std::string> boot, root, rescue;  // no value: the file is missing
    bool bootOk, rootOk, rescueOk;
};

void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

const std::vector<ImageCase> imageCases{
    {"AllSound", image('b'), image('r'), image('s'), true, true, true},
    {"BootMissing", std::nullopt, image('r'), image('s'), false, true, true},
    {"RootEmpty", image('b'), std::string(), image('s'), true, false, true},
    {"RescueLargerThanAnyFloppy", image('b'), image('r'), std::string(3 * floppySize, 's'), true, true, false},
    {"NoneThere", std::nullopt, std::nullopt, std::nullopt, false, false, false},
};

class RealWriter : public ::testing::TestWithParam<ImageCase> {};

TEST_P(RealWriter, EachFloppyIsWrittenOnlyFromASoundImage) {
    const ImageCase& c = GetParam();
    FixtureCd cd(index1);
    std::filesystem::create_directories(cd.dir.file("dos"));
    std::filesystem::copy_file(TOLVANE_RAWRITE, cd.dir.file("dos/rawrite.exe"));
    if (c.boot) cd.dir.write("images/1.00/boot0001.img", *c.boot);
    if (c.root) cd.dir.write("images/rootdisk.img", *c.root);
    if (c.rescue) cd.dir.write("images/rescue.img", *c.rescue);
    // Beside the CD's folder: nothing inside it is ever written.
    const testfixture::TempDir drive;
    const std::string floppy = drive.write("floppy.img", "untouched");
    ScopedEnv floppyDrive("DOS_DRIVE_A", floppy.c_str());

    const auto report = [](bool ok) { return ok ? created : notCreated; };
    const Floppies f = makeThreeDisks(floppy, {report(c.bootOk), report(c.rootOk), report(c.rescueOk)});

    EXPECT_EQ(f.afterBoot, c.bootOk ? *c.boot : std::string("untouched"));
    EXPECT_EQ(f.afterRoot, c.rootOk ? *c.root : f.afterBoot);
    EXPECT_EQ(f.afterRescue, c.rescueOk ? *c.rescue : f.afterRoot);
}

INSTANTIATE_TEST_SUITE_P(Images, RealWriter, ::testing::ValuesIn(imageCases), ByName{});

// The CD's writer a DOS program, as on a real CD: ours runs in its place and
// checks each image against the CD's list. A damaged boot image takes the
// "Disk NOT created" path with the floppy untouched; an image the list does
// not name is written unchecked.
TEST(RealWriterOnADosCd, ADamagedImageIsNotWrittenAndAnUnlistedOneIs) {
    FixtureCd cd(index1);
    cd.dir.write("dos/rawrite.exe", std::string("MZ\x90\0\3\0stand-in", 14), 0644);
    const std::string boot = image('b'), root = image('r'), rescue = image('s');
    cd.dir.write("images/1.00/boot0001.img", boot);
    cd.dir.write("images/rootdisk.img", root);
    cd.dir.write("images/rescue.img", rescue);
    cd.dir.write("MD5SUMS", testfixture::md5Hex(root) + "  images/rootdisk.img\n" + testfixture::md5Hex(rescue) +
                                "  images/1.00/boot0001.img\n");
    // Beside the CD's folder: nothing inside it is ever written.
    const testfixture::TempDir drive;
    const std::string floppy = drive.write("floppy.img", "untouched");
    ScopedEnv floppyDrive("DOS_DRIVE_A", floppy.c_str());

    const Floppies f = makeThreeDisks(floppy, {notCreated, created, created});
    EXPECT_EQ(f.afterBoot, "untouched");
    EXPECT_TRUE(f.afterRoot == root);
    EXPECT_TRUE(f.afterRescue == rescue);
}

}  // namespace
}  // namespace scenario
