// The README's run command in a pseudo-terminal: the whole job on the sample
// CD, three floppies written into an image file or the run command's folder
// and checked afterwards. And the Make Disks sequence on a small fixture CD
// whose writer only logs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixture/same_bytes.h"
#include "support/pty/pty_harness.h"
#include "pty/make_disks_run.h"
#include "pty/program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace ptytest;
using namespace makedisks;

// Starts the run script or the program itself in a pseudo-terminal, answers the Make Disks
// questions by key, then compares the written floppies or the writer's log with what the CD calls
// for. Folders and DOS_DRIVE variables must be ready before the session starts, as the child gets
// them at its start. The disks come in a fixed order: boot, root, recovery. The CD-ROM drive
// chosen decides the boot image: on the sample CD the first entry gives boot0006.img and the
// second boot0011.img. Scratch folders belong to one test, while the sample CD and the floppies
// folder lie under the build directory and outlast it.
constexpr int buildMs = 240000;  // the run command checks the build first

// The parameter is one extra argument for run.sh.
class SampleCdRun : public ::testing::TestWithParam<const char*> {};

// The CD as a folder, and with --iso as its image: the same three floppies.
TEST_P(SampleCdRun, TheRunCommandWritesAndVerifiesThreeFloppies) {
    termtest::TempDir scratchDir;
    const fs::path& scratch = scratchDir.path();
    const fs::path floppy = scratch / "floppy-a.img";
    const fs::path cd = fs::path(TOLVANE_BUILD_DIR) / "sample-cd";
    PtyOptions o;
    o.argv = {"/bin/bash", std::string(TOLVANE_SOURCE_DIR) + "/scripts/run.sh"};
    // An empty parameter is left out altogether, or the script would receive an empty first
    // argument.
    if (*GetParam()) o.argv.push_back(GetParam());
    o.env = baseEnvironment(scratch);
    o.env.push_back("TOLVANE_BUILD_DIR=" + std::string(TOLVANE_BUILD_DIR));
    // Drive A is a single file here, so all three disks go to the same place, one over the other.
    o.env.push_back("DOS_DRIVE_A=" + floppy.string());
    o.cwd = scratch.string();
    PtySession pty(std::move(o));
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", buildMs)) << pty.screenText();
    chooseDrivers(pty);

    // No SCSI, no Ethernet, the ATAPI drive: the index's first data line.
    writeDisk(pty);
    // Compared while the success box still stands: the next disk overwrites this same file, and
    // after that the boot image could no longer be checked.
    EXPECT_TRUE(testfixture::sameBytes(readFile(floppy), readFile(cd / "images" / "1.00" / "boot0006.img")));
    step(pty, xterm::enter, "Please insert the 'Tolvane Root' disk");
    writeDisk(pty);
    EXPECT_TRUE(testfixture::sameBytes(readFile(floppy), readFile(cd / "images" / "rootdisk.img")));
    step(pty, xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    writeDisk(pty);
    step(pty, xterm::enter, "The Tolvane Desktop Environment requires at least two");
    step(pty, xterm::enter, "F1=Help");
    pty.send(xterm::alt('x'));
    ASSERT_TRUE(pty.waitForText("Exit Tolvane Disk Utility?", stepMs)) << pty.screenText();
    pty.send("y");
    ASSERT_TRUE(pty.waitForExit(stepMs));
    // The exit status means something only after a normal end, so an end by signal must stop the
    // test here.
    ASSERT_TRUE(WIFEXITED(pty.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(pty.waitStatus()), 0);
    EXPECT_FALSE(pty.altScreen());

    // The recovery disk is the last one written, so its contents can wait until the program has
    // ended.
    const std::string written = readFile(floppy);
    // The size is checked on its own because the comparison below would also pass if the CD's
    // image and the copy were both too short.
    EXPECT_EQ(written.size(), 1474560u);
    EXPECT_TRUE(testfixture::sameBytes(written, readFile(cd / "images" / "rescue.img")));
    EXPECT_NE(written.find("TOLV_RESCUE"), std::string::npos) << "not the rescue floppy's label";
}

// The run command in a build tree of its own, as on a fresh clone: it
// builds what the program needs, help included (F1 shows a topic), and what
// the build tools say stays in its log, off the user's terminal.
TEST(SampleCdRun, TheRunCommandInAFreshTreeBuildsTheHelpAndKeepsTheToolsQuiet) {
    termtest::TempDir scratchDir;
    const fs::path& scratch = scratchDir.path();
    PtyOptions o;
    o.argv = {"/bin/bash", std::string(TOLVANE_SOURCE_DIR) + "/scripts/run.sh"};
    o.env = baseEnvironment(scratch);
    o.env.push_back("TOLVANE_BUILD_DIR=" + (scratch / "build").string());
    o.env.push_back("DOS_DRIVE_A=" + (scratch / "floppies").string() + "/");
    for (const char* name : {"CMAKE_CXX_COMPILER_LAUNCHER", "CMAKE_C_COMPILER_LAUNCHER", "CCACHE_DIR",
                             "CCACHE_BASEDIR", "CCACHE_NOHASHDIR"})
        if (const char* v = std::getenv(name)) o.env.push_back(std::string(name) + "=" + v);
    o.cwd = scratch.string();
    fs::create_directory(scratch / "floppies");
    PtySession pty(std::move(o));
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", buildMs)) << pty.screenText();
    // F1 on the introduction: its help topic in a help window.
    step(pty, xterm::f1, "Next >>");
    EXPECT_TRUE(pty.contains("Close") && pty.contains("<< Prev")) << pty.screenText();
    pty.send(xterm::esc);
    ASSERT_TRUE(pty.waitForNoText("Next >>", stepMs)) << pty.screenText();
    pty.signal(SIGTERM);
    ASSERT_TRUE(pty.waitForExit(stepMs));
    EXPECT_EQ(WEXITSTATUS(pty.waitStatus()), 0);
    // The user's screen: the run command's own line, nothing of the tools'.
    const std::string screen = pty.screenText();
    EXPECT_NE(screen.find("Building the utility"), std::string::npos) << screen;
    for (const char* noise : {"xorriso", "libisofs", "Scanning dependencies", "Built target", "-- "})
        EXPECT_EQ(screen.find(noise), std::string::npos) << noise << "\n" << screen;
}

// The run command's floppy drive is the folder build/floppies/: the three
// floppies land there as files named after their images, and a second run
// replaces each of them whole.
TEST(SampleCdRun, TheRunCommandWritesTheFloppiesIntoItsFolder) {
    termtest::TempDir scratchDir;
    const fs::path& scratch = scratchDir.path();
    const fs::path floppies = fs::path(TOLVANE_BUILD_DIR) / "floppies";
    const fs::path cd = fs::path(TOLVANE_BUILD_DIR) / "sample-cd";
    // Files of an earlier run would pass the checks below even if this run wrote nothing. Removing
    // a file that is not there is no error, so a first run works too.
    for (const auto& name : floppyFiles) fs::remove(floppies / name);
    {
        PtyOptions o;
        o.argv = {"/bin/bash", std::string(TOLVANE_SOURCE_DIR) + "/scripts/run.sh"};
        // DOS_DRIVE_A is not set in this environment: where the floppies land is left to the run
        // script, and that is what is tested.
        o.env = baseEnvironment(scratch);
        o.env.push_back("TOLVANE_BUILD_DIR=" + std::string(TOLVANE_BUILD_DIR));
        o.cwd = scratch.string();
        PtySession pty(std::move(o));
        ASSERT_TRUE(pty.started());
        ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", buildMs)) << pty.screenText();
        chooseSecondCdRom(pty);
        writeAllThreeAndExit(pty);
    }
    // In the order of floppyFiles, since the loops below pair the two lists by index.
    const std::vector<fs::path> images{cd / "images/1.00/boot0011.img", cd / "images/rootdisk.img",
                                       cd / "images/rescue.img"};
    // The inode numbers after the first run, kept to tell a new file from an old one rewritten in
    // place.
    std::vector<ino_t> firstRun;
    for (std::size_t i = 0; i < floppyFiles.size(); ++i) {
        EXPECT_TRUE(testfixture::sameBytes(readFile(floppies / floppyFiles[i]), readFile(images[i]))) << floppyFiles[i];
        firstRun.push_back(inodeOf(floppies / floppyFiles[i]));
    }
    // Other files may lie in the folder, but a name with a leading dot counts as a remnant of an
    // unfinished write.
    for (const auto& name : namesIn(floppies)) EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;

    // Again, with the program itself and the same folder.
    PtyOptions o;
    o.argv = {TOLVANE_BINARY};
    o.env = baseEnvironment(scratch);
    // Without the run script the test has to name both drives itself.
    o.env.push_back("DOS_DRIVE_D=" + cd.string());
    o.env.push_back("DOS_DRIVE_A=" + floppies.string() + "/");
    o.cwd = scratch.string();
    PtySession pty(std::move(o));
    ASSERT_TRUE(pty.started());
    // The program is started directly, with no build check before it, so the shorter stepMs is
    // enough.
    ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", stepMs)) << pty.screenText();
    chooseSecondCdRom(pty);
    writeAllThreeAndExit(pty);
    for (std::size_t i = 0; i < floppyFiles.size(); ++i) {
        EXPECT_TRUE(testfixture::sameBytes(readFile(floppies / floppyFiles[i]), readFile(images[i]))) << floppyFiles[i];
        // Both runs write the same bytes, so the comparison above cannot show that the second run
        // wrote anything. Writing into the old file would keep its inode number; a new file put in
        // its place has another one.
        EXPECT_NE(inodeOf(floppies / floppyFiles[i]), firstRun[i]) << floppyFiles[i] << " was not replaced whole";
    }
    for (const auto& name : namesIn(floppies)) EXPECT_FALSE(name.starts_with(".")) << "left behind: " << name;
}

// Test names may hold only letters, digits and underscores, so "--iso" cannot serve as one and
// each form gets a word instead.
INSTANTIATE_TEST_SUITE_P(Forms, SampleCdRun, ::testing::Values("", "--iso"),
                         [](const auto& test) { return std::string(*test.param ? "Image" : "Folder"); });

// On the CD image the DOS stand-in at dos\rawrite.exe is never run: the
// writer beside the program runs in its place with the same arguments (here
// a script that logs them, then hands them to the real writer).
TEST(SampleCdImageRun, OurWriterRunsInPlaceOfTheCdsWithTheSameArguments) {
    termtest::TempDir scratchDir;
    const fs::path& scratch = scratchDir.path();
    const fs::path floppy = scratch / "floppy-a.img";
    const fs::path cd = fs::path(TOLVANE_BUILD_DIR) / "sample-cd";
    // The program gets a folder of its own, so that a different tolvane-rawrite can stand beside
    // it while the built one stays untouched.
    const fs::path program = scratch / "prog" / "tolvane-disk-utility";
    const fs::path log = scratch / "writer.log";
    // copy_file does not create missing folders, so this has to come first.
    fs::create_directories(program.parent_path());
    fs::copy_file(TOLVANE_BINARY, program);
    {
        // The inner block closes the stream, so the script is complete on disk before anything
        // runs it.
        std::ofstream writer(program.parent_path() / "tolvane-rawrite");
        // One argument to a line keeps their boundaries visible in the log, and appending collects
        // the calls for all three disks. With exec the real writer takes over the script's
        // process, so its exit status is what the program sees.
        writer << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << log.string() << "'\n"
               << "exec '" << TOLVANE_RAWRITE << "' \"$@\"\n";
    }
    ::chmod((program.parent_path() / "tolvane-rawrite").c_str(), 0755);

    PtyOptions o;
    o.argv = {program.string()};
    o.env = baseEnvironment(scratch);
    o.env.push_back("DOS_DRIVE_D=" + (fs::path(TOLVANE_BUILD_DIR) / "sample-cd.iso").string());
    o.env.push_back("DOS_DRIVE_A=" + floppy.string());
    o.cwd = scratch.string();
    PtySession pty(std::move(o));
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", stepMs)) << pty.screenText();
    chooseDrivers(pty);
    step(pty, "y", "Disk Created Successfully");
    EXPECT_EQ(readFile(floppy), readFile(cd / "images" / "1.00" / "boot0006.img"));
    step(pty, xterm::enter, "Please insert the 'Tolvane Root' disk");
    step(pty, "y", "Disk Created Successfully");
    EXPECT_EQ(readFile(floppy), readFile(cd / "images" / "rootdisk.img"));
    step(pty, xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    step(pty, "y", "Disk Created Successfully");
    EXPECT_EQ(readFile(floppy), readFile(cd / "images" / "rescue.img"));
    step(pty, xterm::enter, "The Tolvane Desktop Environment requires at least two");
    step(pty, xterm::enter, "F1=Help");
    pty.send(xterm::altF4);
    ASSERT_TRUE(pty.waitForExit(stepMs));
    EXPECT_EQ(WEXITSTATUS(pty.waitStatus()), 0);
    // Each disk adds five lines, fifteen in all, and their order is the order of the writes. The
    // image paths arrive in DOS form, with drive letter and backslashes.
    EXPECT_EQ(readFile(log),
              "-f\nd:\\images\\1.00\\boot0006.img\n-d\na:\n-n\n"
              "-f\nd:\\images\\rootdisk.img\n-d\na:\n-n\n"
              "-f\nd:\\images\\rescue.img\n-d\na:\n-n\n");
}

TEST(FixtureCdRun, TheSequenceRunsTheWriterWithItsArguments) {
    termtest::TempDir scratchDir;
    const fs::path& scratch = scratchDir.path();
    const fs::path cd = scratch / "cd";
    // The version folder, the contents of images/version and the path expected in the log must all
    // say 2.10.
    fs::create_directories(cd / "images" / "2.10");
    fs::create_directories(cd / "dos");
    std::ofstream(cd / "images" / "version") << "2.10\n";
    // The number that opens a data line ends up in the image's name: the second drive, 0002, leads
    // to boot0002.img. The image itself is not created, because the script below only logs the
    // path and never opens it.
    std::ofstream(cd / "images" / "2.10" / "image.idx") << "# fixture\n"
                                                           "0001; None; None; Acme CD\n"
                                                           "0002; None; None; Other CD\n";
    const fs::path log = scratch / "writer.log";
    {
        // Here the CD's own rawrite.exe is the script that runs, and the log checked at the end
        // comes from it.
        std::ofstream tool(cd / "dos" / "rawrite.exe");
        // It also writes garbage all over the screen, as a careless tool may.
        tool << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << log.string() << "'\n"
             << "printf '\\033[2J'; i=0; while [ $i -lt 200 ]; do printf 'GARBAGE '; i=$((i+1)); done\n";
    }
    ::chmod((cd / "dos" / "rawrite.exe").c_str(), 0755);

    PtyOptions o;
    o.argv = {TOLVANE_BINARY};
    o.env = baseEnvironment(scratch);
    o.env.push_back("DOS_DRIVE_D=" + cd.string());
    o.cwd = scratch.string();
    PtySession pty(std::move(o));
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.waitForText("Welcome to the Tolvane", stepMs)) << pty.screenText();
    chooseSecondCdRom(pty);
    writeDisk(pty);
    // The success box can be there before the rest of the screen is repainted, so this waits for
    // the garbage to go.
    EXPECT_TRUE(pty.waitForNoText("GARBAGE", stepMs)) << "repainted after the tool\n" << pty.screenText();
    // The tool cleared the screen, so the title line is back only if the program sent it again,
    // though its text had not changed.
    EXPECT_TRUE(pty.contains("Tolvane Disk Utility Version 1.0")) << pty.screenText();
    step(pty, xterm::enter, "Please insert the 'Tolvane Root' disk");
    // A No brings a notice and the sequence goes on to the next disk. Neither refusal may start
    // the writer, so the log must hold the boot disk's call alone.
    step(pty, "n", "Not creating root disk image");
    step(pty, xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    step(pty, "n", "Not creating rescue disk image");
    step(pty, xterm::enter, "The Tolvane Desktop Environment requires at least two");
    step(pty, xterm::enter, "F1=Help");
    pty.send(xterm::altF4);
    ASSERT_TRUE(pty.waitForExit(stepMs));
    EXPECT_EQ(WEXITSTATUS(pty.waitStatus()), 0);
    // The writer gets the DOS command line split at its blanks, the letters as typed.
    EXPECT_EQ(readFile(log), "-f\nd:\\images\\2.10\\boot0002.img\n-d\na:\n-n\n");
}

}  // namespace
