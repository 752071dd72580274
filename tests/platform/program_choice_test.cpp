// What starting a DOS program runs: the file itself, our writer in place of
// the CD's writer, or nothing; over real files in a temporary drive.
#include "platform/program_choice.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/process.h"

namespace {

using testfixture::ScopedEnv;
using testfixture::TempDir;

// A case puts at most one file on drive T, a temporary directory, and asks chooseProgramWith what
// starting its DOS path would run when our writer lies at a given host path. The answer is empty,
// the file itself or our writer, with a flag telling whether what runs is ours. Further tests
// cover a link to our writer, an empty writer path, runProgram refusing a DOS program, and the
// name check.
constexpr std::string_view linuxScript = "#!/bin/sh\nexit 7\n";
using namespace std::string_view_literals;
// The bytes hold NULs, so the sv suffix is needed: built from a plain pointer, the view would stop
// after three bytes.
constexpr std::string_view dosProgram = "MZ\x90\0\3\0\0\0stand-in"sv;

enum class Runs { Itself, OwnWriter, Nothing };

// ownWriter is separate from runs because a copy of our writer runs as itself and is still ours.
// It is not compared when runs is Nothing.
struct ChoiceCase {
    const char* name;
    const char* file;       // below the drive; written as the drive's DOS path
    std::string_view bytes;  // empty: no file at all
    mode_t mode;
    Runs runs;
    bool ownWriter;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ProgramChoices : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // Must stay first: drive and writer are initialised from it, in declaration order.
    TempDir dir;
    ScopedEnv drive{"DOS_DRIVE_T", dir.path().string()};
    std::string writer = dir.write("bin/tolvane-rawrite", "#!/bin/sh\necho ours\n", 0755);
};

TEST_P(ProgramChoices, RunWhatCanRunHere) {
    const ChoiceCase& c = GetParam();
    std::string path;
    if (!c.bytes.empty()) path = dir.write(c.file, c.bytes, c.mode);
    // The path may mix separators, as in T:\DOS/RAWRITE.EXE.
    const auto choice = platform::chooseProgramWith(std::string("T:\\") + c.file, writer);
    switch (c.runs) {
    case Runs::Nothing:
        EXPECT_FALSE(choice) << choice->hostPath;
        // Leaving here keeps the last check from reading through an empty choice.
        return;
    case Runs::Itself:
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->hostPath, path);
        break;
    case Runs::OwnWriter:
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->hostPath, writer);
        break;
    }
    EXPECT_EQ(choice->ownWriter, c.ownWriter);
}

// CopyOfOurWriter needs the same bytes as the fixture's writer. The file name matters when the
// execute right is missing: the same script is replaced as rawrite.exe but gives nothing as
// TOOL.EXE.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramChoices,
    ::testing::Values(
        ChoiceCase{"LinuxProgram", "TOOL.EXE", linuxScript, 0755, Runs::Itself, false},
        ChoiceCase{"DosWriter", "DOS/RAWRITE.EXE", dosProgram, 0755, Runs::OwnWriter, true},
        ChoiceCase{"DosWriterLowerCase", "dos/rawrite.exe", dosProgram, 0644, Runs::OwnWriter, true},
        ChoiceCase{"WriterWithoutExecuteRight", "dos/rawrite.exe", linuxScript, 0444, Runs::OwnWriter, true},
        ChoiceCase{"CopyOfOurWriter", "dos/rawrite.exe", "#!/bin/sh\necho ours\n", 0755, Runs::Itself, true},
        ChoiceCase{"DosDefrag", "DOS/DEFRAG.EXE", dosProgram, 0755, Runs::Nothing, false},
        ChoiceCase{"DosFdiskNotExecutable", "DOS/FDISK.EXE", dosProgram, 0644, Runs::Nothing, false},
        ChoiceCase{"OtherWithoutExecuteRight", "TOOL.EXE", linuxScript, 0644, Runs::Nothing, false},
        ChoiceCase{"Missing", "dos/rawrite.exe", "", 0755, Runs::Nothing, false},
        ChoiceCase{"JustTheLetters", "dos/rawrite.exe", "MZ", 0755, Runs::OwnWriter, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProgramChoice, TheSameFileAsOurWriterIsOurs) {
    TempDir dir;
    ScopedEnv drive{"DOS_DRIVE_T", dir.path().string()};
    const std::string writer = dir.write("bin/tolvane-rawrite", linuxScript, 0755);
    dir.makeDir("dos");
    // create_symlink does not create the dos directory itself, hence makeDir before it.
    std::filesystem::create_symlink(writer, dir.file("dos/rawrite.exe"));
    const auto choice = platform::chooseProgramWith("T:\\DOS\\RAWRITE.EXE", writer);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->ownWriter);
}

TEST(ProgramChoice, NoWriterOfOursLeavesTheDosWriterUnstarted) {
    TempDir dir;
    ScopedEnv drive{"DOS_DRIVE_T", dir.path().string()};
    dir.write("dos/rawrite.exe", dosProgram, 0755);
    EXPECT_FALSE(platform::chooseProgramWith("T:\\dos\\rawrite.exe", ""));
}

TEST(ProgramChoice, ADosProgramIsNeverRun) {
    TempDir dir;
    ScopedEnv drive{"DOS_DRIVE_T", dir.path().string()};
    dir.write("DEFRAG.EXE", dosProgram, 0755);
    const std::string_view program = "T:\\DEFRAG.EXE";
    const std::string_view args[] = {program, "C:"};
    // The execute bit is set, so the refusal comes from the contents.
    EXPECT_EQ(platform::runProgram(program, args), -1);
}

TEST(ProgramChoice, WriterNamesInAnyCase) {
    for (std::string_view name : {"RAWRITE.EXE", "d:\\dos\\rawrite.exe", "D:/Dos/RaWrite.Exe", "D:RAWRITE.EXE"})
        EXPECT_TRUE(platform::isWriterName(name)) << name;
    // The whole last path part must match, and a trailing backslash leaves that part empty.
    for (std::string_view name : {"RAWRITE", "RAWRITE.EX", "XRAWRITE.EXE", "D:\\RAWRITE.EXE\\", ""})
        EXPECT_FALSE(platform::isWriterName(name)) << name;
}

}  // namespace
