// Run Defrag, Run FDisk and Run Fips with the whole program on the scripted
// terminal, the user's DOS drive C in a temporary directory and the tools as
// small logging scripts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/dos_tools.h"
#include "kit/draw/canvas.h"
#include "platform/heap.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

// These texts are matched against the screen or the status bar, so they must equal what the
// program draws, down to the two spaces after "started." in the failure texts.
constexpr const char* warningTitle = "Warning...";
constexpr const char* dosInfoTitle = "Dos Information";
constexpr const char* noPath = "You MUST enter the dos path!";
constexpr const char* defragFailure =
    "defrag.exe couldn't be started.  Exit to DOS and try running it from there.";
constexpr const char* fdiskFailure = "fdisk.exe couldn't be started.  Exit to DOS and try running it from there.";
constexpr int pathFieldX = 16 + 18, pathFieldY = 8 + 4;

// The user's DOS drive C with dos\defrag.exe and dos\fdisk.exe.
class DosDrive {
public:
    // The directory must exist before the variable can point to it. Members are built in the order
    // they are declared, so dir has to stay declared above drive_, and it also outlives it on
    // destruction.
    DosDrive() : drive_("DOS_DRIVE_C", dir.path()) {}

    // tool("defrag") puts a script at dos/defrag.exe that logs to defrag.log and then performs
    // exitLogic, which is shell text. The log's name leaves the folder out, so runs() finds it
    // wherever the tool stands.
    void tool(std::string_view name, std::string_view exitLogic = "exit 0", std::string_view folder = "dos") const {
        loggingTool(dir, std::string(folder) + "/" + std::string(name) + ".exe", std::string(name) + ".log",
                    exitLogic);
    }
    // One entry per run, holding that run's arguments. The tests take an empty vector to mean that
    // the tool never ran.
    std::vector<ToolRun> runs(std::string_view name) const { return toolRuns(dir, std::string(name) + ".log"); }

    testfixture::TempDir dir;

private:
    ScopedEnv drive_;
};

// Like the other helpers here, this only adds steps to the script; they take effect once
// ProgramRun::run() is called. It needs the main screen in front and leaves the Warning dialog
// open.
void runDefrag(kit::ScriptedTerminal& t) {
    t.key(keys::ALT_F);
    t.keys("d");
}

// "Run FDisk" has no hot key: the fourth selection of the File menu.
void runFdisk(kit::ScriptedTerminal& t) {
    t.key(keys::ALT_F);
    // The menu opens on its first selection, so three steps down reach the fourth. An entry added
    // above Run FDisk needs one more step here.
    t.key(keys::DOWN);
    t.key(keys::DOWN);
    t.key(keys::DOWN);
    t.key(keys::ENTER);
}

// The main screen is whole again and has the keyboard.
void expectMainScreenBack(kit::ScriptedTerminal& t) {
    // This lambda runs later, during the program run. It may capture t because the terminal
    // outlives the script, but a local of this function would be gone by then.
    t.then([&] {
        EXPECT_TRUE(t.contains("Tolvane Disk Utility Version 1.0")) << screenDump(t);
        EXPECT_FALSE(t.contains(warningTitle));
        EXPECT_FALSE(t.contains(dosInfoTitle));
    });
    // Text on the screen does not prove that the main screen takes keys, so the File menu is
    // opened as well. The Esc closes it again, and the next step starts from the main screen.
    t.key(keys::ALT_F);
    t.then([&] { EXPECT_TRUE(t.contains("Make Disks")) << "the menu answers" << screenDump(t); });
    t.key(keys::ESC);
}

// Needs the Dos Information dialog open with the cursor in its field. Enter from the field acts as
// OK, so no Tab to the button is needed.
void typePath(kit::ScriptedTerminal& t, std::string_view path) {
    t.keys(path);
    t.key(keys::ENTER);
}

// ---- The two dialogs drawn from their tables --------------------------------------

struct LayoutCase {
    const char* name;
    // 0 stops at the Warning dialog; 1 confirms it and stops at Dos Information.
    int enters;  // OKs from the File menu's Run Defrag to the dialog
    DialogDrawing drawing;
};

// GoogleTest finds this overload by argument type and shows the case's name in its messages.
// Without it the struct would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

const std::vector<LayoutCase> layoutCases{
    {"Warning", 0, warningTitle, 9, 1, 22, 62,
     {{"You are about to run an external program.  This can", 2, 1},
      {"cause strange results on some systems.  You may", 2, 2},
      {"experience problems such as:", 2, 3},
      {"  o  Not Enough Memory to run program", 2, 4},
      {"  o  Your mouse may not be present upon returning to", 2, 5},
      {"     the Tolvane  Environment.", 2, 6},
      {"Select 'OK' to Continue or 'Cancel' to return to the", 2, 8},
      {"Tolvane Utility.", 2, 9},
      {"Note you can run 'DEFRAG' or 'FDISK' from the DOS", 2, 11},
      {"prompt as follows:", 2, 12},
      {"        o  c:\\dos\\defrag.exe", 2, 13},
      {"                 or", 2, 14},
      {"        o  c:\\dos\\fdisk.exe", 2, 15},
      {"where c:\\dos is the path to your DOS system files.", 2, 16}},
     16, 32, 18},
    {"DosInfo", 1, dosInfoTitle, 16, 8, 9, 48,
     {{"Please enter the full path to your dos", 2, 1},
      {"directory including drive letter.", 2, 2},
      {"Sample: c:\\dos", 2, 3},
      {"Dos Path:", 4, 4}},
     12, 24, 6},
};

class ToolDialogLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ToolDialogLayout, DialogIsCentredWithItsTextsAtTheirColumnsAndLines) {
    const LayoutCase& c = GetParam();
    DosDrive drive;
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    runDefrag(t);
    for (int i = 0; i < c.enters; ++i) t.key(keys::ENTER);
    t.then([&] { expectDialogDrawn(t, c.drawing); });
    // Esc is pressed once for Warning and twice for DosInfo, so that no dialog is left open to
    // take the keys of quitProgram.
    for (int i = 0; i <= c.enters; ++i) t.key(keys::ESC);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(drive.runs("defrag").empty());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ToolDialogLayout, ::testing::ValuesIn(layoutCases), ByName{});

// ---- The DOS directory, asked once per run ----------------------------------------

TEST(DosTools, FirstRunDefragAsksForTheDirectoryTheSecondAndRunFdiskDoNot) {
    // Both tools stand in the same folder, so the one path typed for Defrag has to serve FDisk
    // too.
    DosDrive drive;
    drive.tool("defrag");
    drive.tool("fdisk");
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    runDefrag(t);
    t.then([&] { EXPECT_TRUE(t.contains(warningTitle)) << screenDump(t); });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(dosInfoTitle)) << screenDump(t);
        EXPECT_EQ(fieldText(t, pathFieldX, pathFieldY, 23), "");
    });
    typePath(t, "c:\\dos");
    t.then([&] {
        // This must be checked while the program runs, because the path is cleared again when the
        // run ends.
        EXPECT_STREQ(tools::dosPath, "c:\\dos");
        EXPECT_EQ(drive.runs("defrag").size(), 1u);
    });
    expectMainScreenBack(t);
    runDefrag(t);
    t.key(keys::ENTER);
    // The second OK on the warning leads straight to the tool. If the path were asked again, the
    // run count would stay at 1.
    t.then([&] {
        EXPECT_FALSE(t.contains(dosInfoTitle)) << screenDump(t);
        EXPECT_EQ(drive.runs("defrag").size(), 2u);
    });
    runFdisk(t);
    t.then([&] { EXPECT_TRUE(t.contains(warningTitle)) << "the same warning for FDisk" << screenDump(t); });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_FALSE(t.contains(dosInfoTitle)) << screenDump(t);
        EXPECT_EQ(drive.runs("fdisk").size(), 1u);
    });
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    // No arguments: each run's log holds nothing but its end mark.
    EXPECT_EQ(drive.runs("defrag"), (std::vector<ToolRun>{{}, {}}));
    // The outer braces are the list of runs and each inner pair is one run without arguments, so
    // this expects exactly one run, not an empty list.
    EXPECT_EQ(drive.runs("fdisk"), std::vector<ToolRun>{{}});
    // Two Defrag runs and one FDisk run. The terminal's own count would also show a child that
    // left no log.
    EXPECT_EQ(t.childRuns(), 3);
}

struct WarningCancel {
    const char* name;
    // A plain character or a keys:: code; both go to the terminal as an int.
    int key;
};

void PrintTo(const WarningCancel& c, std::ostream* out) { *out << c.name; }

class DosToolsWarningCancelled : public ::testing::TestWithParam<WarningCancel> {};

TEST_P(DosToolsWarningCancelled, NothingMoreHappens) {
    DosDrive drive;
    // The tool is present and would run, so an empty log can only come from the cancel.
    drive.tool("defrag");
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    runDefrag(t);
    t.key(GetParam().key);
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(drive.runs("defrag").empty());
    EXPECT_EQ(t.childRuns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, DosToolsWarningCancelled,
                         ::testing::Values(WarningCancel{"Esc", keys::ESC}, WarningCancel{"CancelHotKey", 'c'},
                                           WarningCancel{"AltC", keys::altKey('c')}),
                         ByName{});

// Tab and Enter are checked apart: moving the focus off an empty field must not complain, while
// pressing OK must complain, keep the dialog open and leave dosPath empty.
TEST(DosTools, AnEmptyPathIsRefusedOnTheStatusBar) {
    DosDrive drive;
    drive.tool("defrag");
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    runDefrag(t);
    t.key(keys::ENTER);
    t.key(keys::TAB);  // the OK button gains the focus: no OK yet
    t.then([&] {
        EXPECT_TRUE(t.contains(dosInfoTitle));
        EXPECT_FALSE(statusShows(t, noPath)) << t.line(24);
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(dosInfoTitle)) << "the dialog stays" << screenDump(t);
        EXPECT_TRUE(statusShows(t, noPath)) << t.line(24);
        EXPECT_STREQ(tools::dosPath, "");
    });
    t.key(keys::ESC);
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(drive.runs("defrag").empty());
}

TEST(DosTools, CancelInDosInfoAsksAgainNextTime) {
    DosDrive drive;
    drive.tool("defrag");
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    runDefrag(t);
    t.key(keys::ENTER);
    // Typed without Enter, so the text is in the field but not confirmed when Esc arrives.
    t.keys("c:\\dos");
    t.key(keys::ESC);
    t.then([&] {
        EXPECT_STREQ(tools::dosPath, "") << "the typed path is not taken";
        EXPECT_TRUE(drive.runs("defrag").empty());
        EXPECT_FALSE(t.contains(dosInfoTitle));
    });
    runDefrag(t);
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(dosInfoTitle)) << screenDump(t);
        // The abandoned text must not come back in the field either; otherwise the path typed next
        // would be mixed with it.
        EXPECT_EQ(fieldText(t, pathFieldX, pathFieldY, 23), "");
    });
    typePath(t, "c:\\dos");
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_EQ(drive.runs("defrag").size(), 1u);
}

// ---- The path as typed ---------------------------------------------------------------

struct PathCase {
    const char* name;
    // What goes into the field key by key, which can be longer than what is kept.
    std::string typed;
    std::string folder;    // where the tool stands below C
    std::string dosPath;   // what is kept
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// 30 + 1 + 40 = 71 characters, and 74 with "c:\" in front. These strings must stay above
// pathCases, since objects at namespace scope in one file are initialised in the order they are
// defined.
const std::string longFolder = std::string(30, 'a') + "/" + std::string(40, 'b');
const std::string longDos = "c:\\" + std::string(30, 'a') + "\\" + std::string(40, 'b');
// With "c:\" this makes 3 + 76 = 79 characters, the longest path that is kept.
const std::string fullFolder = std::string(76, 'p');

// The doubled case runs "c:\dos\\defrag.exe", which must still find the folder.
// OtherCaseOnTheDrive keeps "C:\DOS" as typed though the folder is called dos. CutToSeventyNine
// types 82 characters and loses the final "xyz"; adding the 11 characters of "\defrag.exe" then
// gives 90, so the tool's full path needs more room than the path itself.
const std::vector<PathCase> pathCases{
    {"Plain", "c:\\dos", "dos", "c:\\dos"},
    {"TrailingBackslashDoubled", "c:\\dos\\", "dos", "c:\\dos\\"},
    {"OtherCaseOnTheDrive", "C:\\DOS", "dos", "C:\\DOS"},
    {"SeventyFourCharacters", longDos, longFolder, longDos},
    {"CutToSeventyNine", "c:\\" + fullFolder + "xyz", fullFolder, "c:\\" + fullFolder},
};

class DosToolsPath : public ::testing::TestWithParam<PathCase> {};

// The tool's path is dosPath followed by "\defrag.exe", never cut short.
TEST_P(DosToolsPath, TheToolRunsFromThePathAsTyped) {
    const PathCase& c = GetParam();
    DosDrive drive;
    // The tool stands only in the folder of this case, so a path cut or changed on the way would
    // end in the failure text and an empty log.
    drive.tool("defrag", "exit 0", c.folder);
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    runDefrag(t);
    t.key(keys::ENTER);
    typePath(t, c.typed);
    t.then([&] {
        EXPECT_EQ(std::string(tools::dosPath), c.dosPath);
        EXPECT_FALSE(t.contains(defragFailure)) << screenDump(t);
    });
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_EQ(drive.runs("defrag").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, DosToolsPath, ::testing::ValuesIn(pathCases), ByName{});

// ---- What becomes of the tool ------------------------------------------------------------

struct OutcomeCase {
    const char* name;
    // Chooses both the menu entry to run and the failure text to expect.
    bool fdisk;
    // Prepares the drive before the program starts; it may leave the tool out or make it unusable.
    std::function<void(const DosDrive&)> setup;
    bool fails;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

// Only a tool that starts and exits with 0 counts as a success. In the scripts $$ is the shell's
// own process id, so each kill hits the tool itself. The DOS program contents are given with their
// length of 6, because a std::string built from the literal alone would stop at the first zero
// byte, after 3 characters.
const std::vector<OutcomeCase> outcomeCases{
    {"EndsWithZero", false, [](const DosDrive& d) { d.tool("defrag"); }, false},
    {"ExitCodeOne", false, [](const DosDrive& d) { d.tool("defrag", "exit 1"); }, true},
    {"KilledBySignal", false, [](const DosDrive& d) { d.tool("defrag", "kill -KILL $$"); }, true},
    {"EndedByCtrlC", false, [](const DosDrive& d) { d.tool("defrag", "kill -INT $$"); }, true},
    {"Missing", false, [](const DosDrive& d) { d.dir.makeDir("dos"); }, true},
    {"IsADirectory", false, [](const DosDrive& d) { d.dir.makeDir("dos/defrag.exe"); }, true},
    {"NotExecutable", false,
     [](const DosDrive& d) {
         // A working script is written first and then loses its execute rights, so the rights are
         // all that differs from EndsWithZero.
         d.tool("defrag");
         ::chmod(d.dir.file("dos/defrag.exe").c_str(), 0644);
     },
     true},
    // A DOS program is never handed to exec, with or without execute rights.
    {"DefragIsADosProgram", false,
     [](const DosDrive& d) { d.dir.write("dos/defrag.exe", std::string("MZ\x90\0\3\0", 6), 0755); }, true},
    {"FdiskIsADosProgram", true,
     [](const DosDrive& d) { d.dir.write("dos/fdisk.exe", std::string("MZ\x90\0\3\0", 6), 0644); }, true},
    {"FdiskEndsWithZero", true, [](const DosDrive& d) { d.tool("fdisk"); }, false},
    {"FdiskExitCodeTwo", true, [](const DosDrive& d) { d.tool("fdisk", "exit 2"); }, true},
    // A tool that stops itself is continued: the wait goes on to its end.
    {"StoppedItself", false, [](const DosDrive& d) { d.tool("defrag", "kill -STOP $$\nexit 0"); }, false},
    {"FdiskStoppedItselfThenFailed", true, [](const DosDrive& d) { d.tool("fdisk", "kill -STOP $$\nexit 2"); }, true},
};

class DosToolsOutcome : public ::testing::TestWithParam<OutcomeCase> {};

// A failure shows the tool's text, the screen comes back whole, and the path
// is kept: the next run goes straight to the tool again.
TEST_P(DosToolsOutcome, FailureTextForAnyStatusButZeroAndThePathKept) {
    const OutcomeCase& c = GetParam();
    DosDrive drive;
    c.setup(drive);
    const char* failure = c.fdisk ? fdiskFailure : defragFailure;
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    // The second attempt types no path. Had a failure dropped the path, Dos Information would be
    // open and the first check below would fail. attempt is read only while the script is built;
    // the lambda must not use it, since the variable is gone when the lambda runs.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (c.fdisk) runFdisk(t);
        else runDefrag(t);
        t.key(keys::ENTER);
        if (attempt == 0) typePath(t, "c:\\dos");
        t.then([&] {
            EXPECT_FALSE(t.contains(dosInfoTitle)) << screenDump(t);
            // Comparing with c.fails checks both directions: the text must appear on failure and
            // must be absent on success.
            EXPECT_EQ(t.contains(failure), c.fails) << screenDump(t);
            if (c.fails) {
                EXPECT_TRUE(t.contains(" Error "));
                // The tool's own text alone: how it ended is not added.
                EXPECT_FALSE(t.contains("it ended")) << screenDump(t);
                EXPECT_FALSE(t.contains("exit code")) << screenDump(t);
            }
        });
        // The error box waits for a key. Without this Enter it would take the Alt+F of the next
        // step.
        if (c.fails) t.key(keys::ENTER);
        expectMainScreenBack(t);
    }
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    // dosPath is shared by the whole process, so this reset is what lets each test begin by being
    // asked for the path.
    EXPECT_STREQ(tools::dosPath, "") << "reset when the run ended";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DosToolsOutcome, ::testing::ValuesIn(outcomeCases), ByName{});

TEST(DosTools, RunFipsShowsItsNoticeAndRunsNothing) {
    DosDrive drive;
    // Both tools are in place and able to run, so the empty logs below show that the menu entry
    // started neither.
    drive.tool("defrag");
    drive.tool("fdisk");
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    t.key(keys::ALT_F);
    t.keys("f");
    t.then([&] {
        EXPECT_TRUE(t.contains(" Tolvane Utility ")) << screenDump(t);
        EXPECT_TRUE(t.contains("Please read \\DOS\\FIPS.DOC on the CD for information on how to run FIPS."));
    });
    t.key(keys::ENTER);
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_EQ(t.childRuns(), 0);
    EXPECT_TRUE(drive.runs("defrag").empty());
    EXPECT_TRUE(drive.runs("fdisk").empty());
}

TEST(DosTools, NoHeapForTheToolPathIsToldAndNothingElseHappens) {
    DosDrive drive;
    drive.tool("defrag");
    // Taken before ProgramRun exists, so that everything the run allocates is included in the
    // comparison at the end.
    const long before = platform::heapOutstanding();
    // Held by pointer so that the run can be destroyed inside the test, before the final heap
    // count.
    auto run = std::make_unique<ProgramRun>();
    auto& t = run->term;
    toMainScreen(t);
    runDefrag(t);
    // Armed from within the script, when the Warning dialog is already open. Called directly, it
    // would hit an allocation during start-up instead of the one that follows OK.
    t.then([&] { platform::heapFailAt(1); });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains("Malloc failed")) << screenDump(t);
        EXPECT_FALSE(t.contains(dosInfoTitle));
    });
    // Closes the message. The failure happens once only, so the second attempt gets its memory
    // without any reset and reaches Dos Information.
    t.key(keys::ENTER);
    runDefrag(t);
    t.key(keys::ENTER);
    t.then([&] { EXPECT_TRUE(t.contains(dosInfoTitle)) << "still no path" << screenDump(t); });
    typePath(t, "c:\\dos");
    expectMainScreenBack(t);
    quitProgram(t);
    EXPECT_EQ(run->run(), 0);
    // The failure setting belongs to the process, not to this run, so it is cleared before other
    // tests allocate.
    platform::heapFailAt(0);
    EXPECT_FALSE(t.scriptExhausted());
    // One run, from the second attempt; the attempt without memory must not have started the tool.
    EXPECT_EQ(drive.runs("defrag").size(), 1u);
    run.reset();  // the kit gives back its windows
    // Equal counts mean that the failed attempt, too, gave back all it had taken. t refers into
    // the destroyed run by now and must not be used here.
    EXPECT_EQ(platform::heapOutstanding(), before);
}

}  // namespace
