// The writer's arguments are built from their parts, one element each: a
// version text with blanks stays inside the boot image's path and never
// becomes an option of the writer's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixture/temp_dir.h"
#include "scenario/program_script.h"
#include "support/scripted_run.h"

namespace scenario {
namespace {

using testsupport::ProgramRun;
using testsupport::screenDump;

constexpr const char* index1 = "#\n0001; None; None; Acme CD\n";
// Read as its first four characters: " -h ", the folder of that version.
constexpr const char* blankVersion = " -h \n";
constexpr const char* blankFolder = "images/ -h /";

// The CD of that version: its index in the version's folder.
void indexInBlankFolder(const FixtureCd& cd) { cd.dir.write(std::string(blankFolder) + "image.idx", index1); }

// The boot floppy only, its box checked; the other two answered No.
void writeBootOnly(ProgramRun& run, const char* box, const char* reason = nullptr) {
    auto& t = run.term;
    noCardsToCdRomDialog(t);
    bootFloppyOnly(t, [&t, box, reason] {
        EXPECT_TRUE(t.contains(box)) << screenDump(t);
        if (reason) {
            EXPECT_TRUE(t.contains(reason)) << screenDump(t);
        }
    });
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

TEST(WriterArguments, AVersionTextWithBlanksStaysInsideTheImagePath) {
    FixtureCd cd(index1, blankVersion);
    indexInBlankFolder(cd);
    cd.tool();
    ProgramRun run;
    writeBootOnly(run, "Disk Created Successfully");
    const ToolRun whole{"-f", "D:\\images\\ -h \\boot0001.img", "-d", "A:", "-n"};
    EXPECT_EQ(cd.runs(), std::vector<ToolRun>{whole});
}

// Our own writer given that path writes the image of that very folder: it
// neither shows its help nor ends with 0 having written nothing.
TEST(WriterArguments, OurWriterGivenABlankVersionWritesThatVersionsImage) {
    FixtureCd cd(index1, blankVersion);
    indexInBlankFolder(cd);
    std::filesystem::create_directories(cd.dir.file("dos"));
    std::filesystem::copy_file(TOLVANE_RAWRITE, cd.dir.file("dos/rawrite.exe"));
    const std::string boot(1474560, 'v');
    cd.dir.write(std::string(blankFolder) + "boot0001.img", boot);
    // The floppy outside the CD: the writer never writes into the CD.
    testfixture::TempDir floppies;
    const std::string floppy = floppies.write("floppy.img", "untouched");
    ScopedEnv floppyDrive("DOS_DRIVE_A", floppy.c_str());
    ProgramRun run;
    writeBootOnly(run, "Disk Created Successfully");
    EXPECT_TRUE(floppies.read("floppy.img") == boot) << "the floppy does not hold the version's boot image";
}

}  // namespace
}  // namespace scenario
