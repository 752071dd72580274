// The Make Disks sequence with the whole program on the scripted terminal:
// its dialogs, the drive letters, the reading of the CD and its failures,
// the card questions, and the heap running out on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disks/driver_state.h"
#include "fixture/as_nobody.h"
#include "kit/draw/canvas.h"
#include "platform/heap.h"
#include "scenario/program_script.h"

using namespace scenario;
using disks::driverChoices;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

// Fields are split at the semicolons: a number, then the SCSI, Ethernet and CD-ROM entries. The
// blank after a semicolon stays part of the entry, so the tests below expect " None" with its
// leading space. The first data line puts " None" at index 0 of the SCSI and Ethernet lists, the
// second puts a card at index 1.
constexpr const char* twoCardIndex =
    "# make disks fixture\n"
    "0001; None; None; ATAPI IDE CD-ROM\n"
    "0002; Adaptec AHA-1542; 3Com 3C509; None\n";

constexpr const char* introText = "Welcome to the Tolvane";
constexpr const char* drivesTitle = "Select Your Drives";
constexpr const char* lettersMissing = "You MUST enter both Floppy and CD-Rom Drive Letters!";
constexpr const char* lettersSame = "You MUST enter different Floppy and CD-Rom Drive Letters!";
constexpr int floppyFieldX = 22 + 18, floppyFieldY = 6 + 4, cdFieldY = 6 + 6;

// True when all three lists exist. Its negation also holds when one or two are left over, so tests
// that must rule out a partial set check the three pointers separately.
bool haveLists() { return driverChoices().scsiList && driverChoices().ethList && driverChoices().cdList; }

// Copies the entries in list order, so that the result can be compared as a whole and does not
// depend on the list living on. listNext is given the list alone, not a position, so do not nest
// two walks of the same list.
std::vector<std::string> walk(disks::SelectionList* list) {
    std::vector<std::string> out;
    for (const char* t = listFirst(list); t; t = listNext(list)) out.emplace_back(t);
    return out;
}

// ---- The three dialogs drawn from their tables -------------------------------

struct LayoutCase {
    const char* name;
    // Queues the keys that lead from the program's start, where the introduction is already open,
    // to the dialog under test.
    std::function<void(kit::ScriptedTerminal&)> reach;
    // Queues the keys that lead from the dialog back to the main screen, from which quitProgram
    // can end the run.
    std::function<void(kit::ScriptedTerminal&)> leave;
    DialogDrawing drawing;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

const std::vector<LayoutCase> layoutCases{
    {"MakeDisksDlg", [](kit::ScriptedTerminal&) {}, toMainScreen, "Tolvane Information", 15, 5, 14, 50,
     {{"Welcome to the Tolvane", 2, 1},
      {"boot/root/emergency disk creation utility.", 2, 2},
      {"This utility will create a boot disk, a root", 2, 3},
      {"disk, and an 'emergency' root disk that can", 2, 4},
      {"be used to recover from system failures. You", 2, 5},
      {"will need three formatted 3.5\" HD floppy", 2, 6},
      {"disks.  Mark them 'Tolvane Boot','Tolvane", 2, 7},
      {"Root' and 'Tolvane Recovery'.", 2, 8}},
     14, 31, 10},
    {"SelectDrives", acceptIntro,
     [](kit::ScriptedTerminal& t) {
         // The first Esc cancels SelectDrives, the second closes the notice that follows a
         // cancelled sequence.
         t.key(keys::ESC);
         t.key(keys::ESC);
     },
     "Select Your Drives", 22, 6, 13, 36,
     {{"Enter the letter for your floppy", 2, 1},
      {"drive and your CD-Rom Drive.", 2, 2},
      {"Floppy Drive:", 4, 4},
      {"CD-Rom Drive:", 4, 6}},
     9, 21, 9},
    {"TolvaneInfo", [](kit::ScriptedTerminal& t) { t.key(keys::ESC); },
     [](kit::ScriptedTerminal& t) { t.key(keys::ESC); }, "Tolvane Information", 8, 1, 23, 64,
     {{"The Tolvane Desktop Environment requires at least two", 2, 1},
      {"partitions: A Linux partition, and a Linux Swap partition.", 2, 2},
      {"These partitions need to be marked (or 'tagged') with a", 2, 3},
      {"partition type of 83 for the Linux partition, and a type", 2, 4},
      {"of 82 for the Linux Swap partition.", 2, 5},
      {"Your Linux partition should be at least 100Mb and the Swap", 2, 7},
      {"partition should be 16 to 32Mb.", 2, 8},
      {"Before partitioning you may wish to run FIPS, which can", 2, 10},
      {"'shrink' your DOS parition to free up space for your Linux", 2, 11},
      {"partitions.  Before running FIPS, you need to defrag your", 2, 12},
      {"DOS partition.", 2, 13},
      {"You may run FIPS   by selecting: File | Fips", 2, 15},
      {"         or Defrag by selecting: File | Defrag", 2, 16},
      {"         or Fdisk  by selecting: File | Fdisk", 2, 17}},
     16, 32, 19},
};

class MakeDisksLayout : public ::testing::TestWithParam<LayoutCase> {};

// Like the other tests here, this one first queues its whole script: keys and then() steps take
// effect in their order once run.run() plays them. A check written outside then() would look at
// the screen before the program has drawn anything.
TEST_P(MakeDisksLayout, DialogIsCentredWithItsTextsAtTheirColumnsAndLines) {
    const LayoutCase& c = GetParam();
    ProgramRun run;
    auto& t = run.term;
    c.reach(t);
    t.then([&] { expectDialogDrawn(t, c.drawing); });
    c.leave(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    // The program has to end through the queued quit, not because it still wanted input when the
    // script had run out.
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, MakeDisksLayout, ::testing::ValuesIn(layoutCases), ByName{});

// ---- Cancelling and the drive letters ------------------------------------------

struct CancelCase {
    const char* name;
    // Pressed from the introduction, which is open when the program starts.
    std::vector<int> keys;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class MakeDisksCancel : public ::testing::TestWithParam<CancelCase> {};

// Leaves the sequence at the introduction or at the drive letters, by Esc or by the Cancel button,
// and expects the same end for each way.
TEST_P(MakeDisksCancel, OnlyTheClosingNoticeFollowsAndNothingIsRead) {
    // A readable CD is in place, so the absence of the lists shows that the sequence did not get
    // as far as reading, not that reading failed.
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    for (int key : GetParam().keys) t.key(key);
    t.then([&] {
        EXPECT_TRUE(t.contains(closingNoticeText)) << screenDump(t);
        EXPECT_FALSE(t.contains(introText));
        EXPECT_FALSE(t.contains(drivesTitle));
        EXPECT_FALSE(haveLists());
    });
    t.key(keys::ESC);
    t.then([&] { EXPECT_FALSE(t.contains(closingNoticeText)) << screenDump(t); });
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// Tabs are counted from the control that has the focus first. At the introduction that is OK, so
// one Tab reaches Cancel; in SelectDrives it is the floppy field, so three Tabs pass the CD-ROM
// field and OK to reach Cancel.
INSTANTIATE_TEST_SUITE_P(Ways, MakeDisksCancel,
                         ::testing::Values(CancelCase{"EscAtIntro", {keys::ESC}},
                                           CancelCase{"CancelButtonAtIntro", {keys::TAB, keys::ENTER}},
                                           CancelCase{"EscAtDrives", {keys::ENTER, keys::ESC}},
                                           CancelCase{"CancelButtonAtDrives",
                                                      {keys::ENTER, keys::TAB, keys::TAB, keys::TAB, keys::ENTER}}),
                         ByName{});

// What is typed into the two drive fields; an empty string leaves its field untouched. Both letter
// suites below share this type, one with a letter missing, the other with the same drive given
// twice.
struct LetterCase {
    const char* name;
    const char* floppy;
    const char* cd;
};

void PrintTo(const LetterCase& c, std::ostream* out) { *out << c.name; }

class OneLetterOnly : public ::testing::TestWithParam<LetterCase> {};

// Checks that a refusal comes with OK and not on leaving a field, that the dialog stays open, and
// that what was typed is stored in driverChoices() although it was refused. The second pass then
// shows the fields filled from there.
TEST_P(OneLetterOnly, RefusedOnTheStatusBarAndTheLetterKeptForTheNextRun) {
    const LetterCase c = GetParam();
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    acceptIntro(t);
    t.keys(c.floppy);
    t.key(keys::TAB);
    t.keys(c.cd);
    t.key(keys::TAB);  // the OK button gains the focus: no OK yet
    // Both fields have been left by now and one of them is empty, so a message here would mean
    // that the check runs on a change of focus.
    t.then([&] { EXPECT_FALSE(statusShows(t, lettersMissing)) << t.line(24); });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(drivesTitle)) << "the dialog stays" << screenDump(t);
        EXPECT_TRUE(statusShows(t, lettersMissing)) << t.line(24);
        EXPECT_STREQ(driverChoices().floppyDrive, c.floppy);
        EXPECT_STREQ(driverChoices().cdromDrive, c.cd);
    });
    // Cancelling must not discard the stored letter: the sequence is opened afresh from the menu
    // so that the fields are filled anew, not merely left standing.
    t.key(keys::ESC);
    closingNotice(t);
    openMakeDisks(t);
    acceptIntro(t);
    t.then([&] {
        EXPECT_EQ(fieldText(t, floppyFieldX, floppyFieldY, 4), c.floppy) << screenDump(t);
        EXPECT_EQ(fieldText(t, floppyFieldX, cdFieldY, 4), c.cd);
    });
    // Esc for the dialog and Esc for the closing notice; quitProgram needs the main screen.
    t.key(keys::ESC);
    t.key(keys::ESC);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Fields, OneLetterOnly,
                         ::testing::Values(LetterCase{"FloppyOnly", "A", ""}, LetterCase{"CdRomOnly", "", "D"}),
                         ByName{});

// One letter for both drives would write the floppies over the CD: refused
// as an empty letter is, the letters kept, then taken once they differ.
class SameLetterTwice : public ::testing::TestWithParam<LetterCase> {};

// The comparison is by drive, not by text: "d" and "D" are the same, and so are "D:" and "d". The
// stored strings nevertheless stay exactly as typed.
TEST_P(SameLetterTwice, RefusedOnTheStatusBarUntilTheLettersDiffer) {
    const LetterCase c = GetParam();
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    acceptIntro(t);
    enterDrives(t, c.floppy, c.cd);
    t.then([&] {
        EXPECT_TRUE(t.contains(drivesTitle)) << "the dialog stays" << screenDump(t);
        EXPECT_TRUE(statusShows(t, lettersSame)) << t.line(24);
        EXPECT_STREQ(driverChoices().floppyDrive, c.floppy);
        EXPECT_STREQ(driverChoices().cdromDrive, c.cd);
        EXPECT_FALSE(haveLists()) << "nothing was read";
    });
    // The floppy field, emptied and given another letter: now taken.
    t.key(keys::SHIFT_TAB);
    // Four presses are more than the two characters a drive field can hold, so the field is empty
    // for "D" as well as for "D:"; the surplus presses do nothing.
    for (int i = 0; i < 4; ++i) t.key(keys::BS);
    t.keys("A");
    // Enter in an edit field counts as OK, so there is no need to tab to the button.
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains("Do you have a SCSI card?")) << screenDump(t);
        EXPECT_STREQ(driverChoices().floppyDrive, "A");
    });
    // One "n" for the SCSI question and one for the Ethernet question. The CD-ROM dialog then
    // opens without a question and has to be cancelled before the program can quit.
    t.keys("n");
    t.keys("n");
    cancelCdRomDialog(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Letters, SameLetterTwice,
                         ::testing::Values(LetterCase{"SameLetter", "D", "D"}, LetterCase{"OtherCase", "d", "D"},
                                           LetterCase{"WithAColon", "D:", "d"}),
                         ByName{});

// The colon and the lower case are accepted on the way to the CD, yet not normalised in
// driverChoices(). The SCSI list also shows the parsing: the "#" line gives no entry, and the
// order is that of the file.
TEST(MakeDisks, LowerCaseLettersWithAColonAreKeptAsTypedAndReadTheCd) {
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t, "a:", "d:");
    t.then([&] {
        EXPECT_STREQ(driverChoices().floppyDrive, "a:");
        EXPECT_STREQ(driverChoices().cdromDrive, "d:");
        EXPECT_TRUE(t.contains("Do you have a SCSI card?")) << screenDump(t);
        ASSERT_TRUE(haveLists());
        EXPECT_EQ(walk(driverChoices().scsiList.get()), (std::vector<std::string>{" None", " Adaptec AHA-1542"}));
    });
    t.keys("n");
    t.keys("n");
    cancelCdRomDialog(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

TEST(MakeDisks, EachDriveFieldTakesOnlyTheTwoCharactersItsBufferHolds) {
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    acceptIntro(t);
    // A full field takes no more, also before what it holds: the letter
    // typed at its start does not push the others on unseen.
    t.keys("a:");
    t.key(keys::HOME);
    t.keys("q");
    t.key(keys::TAB);
    // The "x" is refused at the end of a full field, the "z" below at its start. Had either got
    // in, the stored text would not be "d:" and the CD could not be read under that letter.
    t.keys("d:x");
    t.key(keys::HOME);
    t.keys("z");
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_STREQ(driverChoices().floppyDrive, "a:");
        EXPECT_STREQ(driverChoices().cdromDrive, "d:");
        EXPECT_TRUE(t.contains("Do you have a SCSI card?")) << screenDump(t);
    });
    t.keys("n");
    t.keys("n");
    cancelCdRomDialog(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// ---- The card questions and a second run ----------------------------------------

// First run: both cards chosen in their dialogs (the second lines).
void chooseBothCards(kit::ScriptedTerminal& t) {
    startToQuestions(t);
    t.keys("y");
    chooseSecondLine(t);
    t.keys("y");
    chooseSecondLine(t);
    // This step runs long after the function has returned, so it may look at global state such as
    // driverChoices() but must not use locals of this function.
    t.then([&] {
        EXPECT_STREQ(driverChoices().selScsi.get(), " Adaptec AHA-1542");
        EXPECT_EQ(driverChoices().scsiIndex, 1);
        EXPECT_STREQ(driverChoices().selEth.get(), " 3Com 3C509");
        EXPECT_EQ(driverChoices().ethIndex, 1);
    });
}

// The first pass stores a card at index 1 for both kinds, so the " None" and 0 expected at the end
// can come only from the "n" answers of the second pass, not from initial values.
TEST(MakeDisks, NoToBothQuestionsGivesNoneAndIndexZeroEvenAfterAnEarlierChoice) {
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    chooseBothCards(t);
    cancelCdRomDialog(t);
    openMakeDisks(t);
    acceptIntro(t);
    t.key(keys::ENTER);  // the letters of the first run stand in the fields
    t.keys("n");
    t.keys("n");
    t.then([&] {
        EXPECT_TRUE(t.contains("Select CD-Rom Device")) << "no question for the CD-ROM drive" << screenDump(t);
        EXPECT_STREQ(driverChoices().selScsi.get(), " None");
        EXPECT_EQ(driverChoices().scsiIndex, 0);
        EXPECT_STREQ(driverChoices().selEth.get(), " None");
        EXPECT_EQ(driverChoices().ethIndex, 0);
    });
    cancelCdRomDialog(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

TEST(MakeDisks, ASecondRunReplacesTheListsAndKeepsTheChoices) {
    FixtureCd cd(twoCardIndex);
    ProgramRun run;
    auto& t = run.term;
    chooseBothCards(t);
    cancelCdRomDialog(t);
    // Filled in by a queued step and compared in a later one, so it has to live in the test body
    // until run.run() has returned.
    const disks::SelectionList* firstScsi = nullptr;
    t.then([&] {
        firstScsi = driverChoices().scsiList.get();
        // The index is rewritten inside a step, after the first pass has read it. Written directly
        // in the test body, it would replace the index before the program had started and both
        // passes would see the new one.
        cd.dir.write(FixtureCd::indexPart, "0000;BusLogic BT-946C;NE2000;Sony CDU-31A\n");
    });
    // A run cancelled at its introduction keeps everything.
    openMakeDisks(t);
    t.key(keys::ESC);
    t.key(keys::ESC);
    t.then([&] {
        // The same pointer and the old entries: a run cancelled this early has not touched the
        // lists, although the file on the CD has changed by now.
        EXPECT_EQ(driverChoices().scsiList.get(), firstScsi);
        EXPECT_EQ(walk(driverChoices().scsiList.get()), (std::vector<std::string>{" None", " Adaptec AHA-1542"}));
    });
    openMakeDisks(t);
    acceptIntro(t);
    t.key(keys::ENTER);
    t.then([&] {
        ASSERT_TRUE(haveLists());
        // One entry in each list, so the new lists replace the old ones and are not appended to
        // them. There are no leading blanks this time because the new index has none after its
        // semicolons.
        EXPECT_EQ(walk(driverChoices().scsiList.get()), std::vector<std::string>{"BusLogic BT-946C"});
        EXPECT_EQ(walk(driverChoices().ethList.get()), std::vector<std::string>{"NE2000"});
        EXPECT_EQ(walk(driverChoices().cdList.get()), std::vector<std::string>{"Sony CDU-31A"});
        // The choices are texts of their own, not pointers to list entries: they outlast the lists
        // they were taken from and may name a card that the new lists do not contain.
        EXPECT_STREQ(driverChoices().selScsi.get(), " Adaptec AHA-1542");
        EXPECT_STREQ(driverChoices().selEth.get(), " 3Com 3C509");
    });
    t.keys("y");
    t.then([&] {
        const std::string edit = fieldText(t, 3 + 16, 2 + 4, 54);
        // The edit field shows the kept choice while the list below it already shows the new
        // index, so the two need not agree.
        EXPECT_EQ(edit, " Adaptec AHA-1542") << "the choice shown again" << screenDump(t);
        EXPECT_EQ(fieldText(t, 6, 9, 67), "BusLogic BT-946C");
    });
    t.key(keys::ESC);
    t.keys("n");
    cancelCdRomDialog(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// ---- Reading the CD fails ------------------------------------------------------------

struct ReadFailure {
    const char* name;
    // Damages the otherwise complete fixture in one way, before the program starts.
    std::function<void(const FixtureCd&)> spoil;
    const char* cdLetter;
    // Expected on directly consecutive screen lines, in this order.
    std::vector<const char*> firstBox;  // lines of the first error box
    bool asNobody = false;  // root reads any file: the run reads as nobody
};

void PrintTo(const ReadFailure& c, std::ostream* out) { *out << c.name; }

// A path that does not exist raises no error here, so the name has to match the fixture's own or
// the case would run on an undamaged CD.
void removeFile(const FixtureCd& cd, std::string_view relative) {
    std::filesystem::remove(cd.dir.file(relative));
}

// The text of the version file becomes a directory in the index path, as in
// D:\images\1.00\image.idx. An empty version file is reported as one that cannot be opened. With
// the version line "1" the path appears on two screen lines, broken after the 1, and both parts
// are expected. Drives that lead nowhere fail at the version file, the first one read.
const std::vector<ReadFailure> readFailures{
    {"MissingVersionFile", [](const FixtureCd& cd) { removeFile(cd, "images/version"); }, "D",
     {"Can not open", "D:\\images\\version"}},
    {"EmptyVersionFile", [](const FixtureCd& cd) { cd.dir.write("images/version", ""); }, "D",
     {"Can not open", "D:\\images\\version"}},
    {"VersionFileIsADirectory",
     [](const FixtureCd& cd) {
         // The file has to go first: a directory cannot be created under a name that a file still
         // holds.
         removeFile(cd, "images/version");
         cd.dir.makeDir("images/version");
     },
     "D", {"Can not open", "D:\\images\\version"}},
    {"MissingIndex", [](const FixtureCd& cd) { removeFile(cd, FixtureCd::indexPart); }, "D",
     {"Can not open", "D:\\images\\1.00\\image.idx"}},
    {"IndexIsADirectory",
     [](const FixtureCd& cd) {
         removeFile(cd, FixtureCd::indexPart);
         cd.dir.makeDir(FixtureCd::indexPart);
     },
     "D", {"Can not open", "D:\\images\\1.00\\image.idx"}},
    {"UnreadableIndex",
     [](const FixtureCd& cd) { std::filesystem::permissions(cd.dir.file(FixtureCd::indexPart), std::filesystem::perms::none); },
     "D", {"Can not open", "D:\\images\\1.00\\image.idx"}, true},
    {"ShortVersionLine", [](const FixtureCd& cd) { cd.dir.write("images/version", "1\n"); }, "D",
     {"Can not open", "D:\\images\\1", "\\image.idx"}},
    {"UnmappedDriveLetter", [](const FixtureCd&) {}, "Q", {"Can not open", "Q:\\images\\version"}},
    {"NoLetter", [](const FixtureCd&) {}, "1", {"Can not open", "1:\\images\\version"}},
};

class MakeDisksReadFailure : public ::testing::TestWithParam<ReadFailure> {};

// The failure in its own box while the reading notice still stands, then
// "Couldn't parse file" alone, then the main screen with no lists and no
// closing notice.
TEST_P(MakeDisksReadFailure, ReportedTwiceAndTheProgramHoldsNoLists) {
    const ReadFailure& c = GetParam();
    // Unsets the variable for the length of the test, so that a drive Q mapped in the environment
    // of whoever runs the tests cannot make the "Q" case succeed.
    ScopedEnv noQ("DOS_DRIVE_Q", std::nullopt);
    FixtureCd cd(twoCardIndex);
    c.spoil(cd);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t, "A", c.cdLetter);
    t.then([&] {
        // Row of the line found before, -1 for the first. Each further line must stand exactly one
        // row lower, which keeps a match elsewhere on the screen from passing as part of the box.
        int row = -1;
        for (const char* line : c.firstBox) {
            const auto at = t.find(line);
            EXPECT_GE(at.second, 0) << line << screenDump(t);
            if (row >= 0) {
                EXPECT_EQ(at.second, row + 1) << line;
            }
            row = at.second;
        }
        EXPECT_TRUE(t.contains("Error"));
        EXPECT_FALSE(t.contains("Couldn't parse file"));
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains("Couldn't parse file")) << screenDump(t);
        EXPECT_FALSE(t.contains("Please wait...")) << "the notice is gone first";
        EXPECT_FALSE(t.contains("Can not open"));
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_FALSE(t.contains(closingNoticeText)) << "no closing notice" << screenDump(t);
        EXPECT_FALSE(t.contains("Couldn't parse file"));
        EXPECT_FALSE(haveLists());
        // Stricter than the line above, which one missing list would satisfy: no single list may
        // be left after a failed read.
        EXPECT_FALSE(driverChoices().scsiList || driverChoices().ethList || driverChoices().cdList);
    });
    // A driver dialog can also be opened from the menu, without a Make Disks run that succeeded.
    // It has to cope with lists that do not exist and show an empty field.
    openDriverDialog(t, 'e');
    t.then([&] { EXPECT_EQ(fieldText(t, 8 + 5, 2 + 7, 49), "") << "an empty list" << screenDump(t); });
    t.key(keys::ESC);
    quitProgram(t);
    // The change of user comes last, after the fixture has been written and damaged and the script
    // queued, so that it covers little more than the run itself.
    std::optional<testfixture::AsNobody> nobody;
    if (c.asNobody) nobody.emplace(std::initializer_list<std::filesystem::path>{cd.dir.path()});
    ASSERT_TRUE(!nobody || nobody->ok());
    EXPECT_EQ(run.run(), 0);
    // Back to the former user before the fixtures are destroyed at the end of the test, since they
    // remove their files then.
    nobody.reset();
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeDisksReadFailure, ::testing::ValuesIn(readFailures), ByName{});

TEST(MakeDisks, ExitAfterAFailedParseEndsTheRunWithNothingLeft) {
    FixtureCd cd(twoCardIndex);
    removeFile(cd, FixtureCd::indexPart);
    // Taken before the program object exists and compared after it is gone, so whatever the run
    // and the kit allocated has to balance out. The object is held by pointer for this reason: it
    // can be destroyed before the last check.
    const long before = platform::heapOutstanding();
    auto run = std::make_unique<ProgramRun>();
    // Refers into *run and is invalid after run.reset(), so checks on the terminal have to come
    // before that.
    auto& t = run->term;
    startToQuestions(t);
    // One Enter for each of the two error boxes, the file that could not be opened and then the
    // failed parse.
    t.key(keys::ENTER);
    t.key(keys::ENTER);
    t.key(keys::ALT_X);
    t.then([&] { EXPECT_TRUE(t.contains("Exit Tolvane Disk Utility?")) << screenDump(t); });
    t.keys("y");
    EXPECT_EQ(run->run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(t.stopped());
    run.reset();  // the kit gives back its windows
    EXPECT_EQ(platform::heapOutstanding(), before);
}

// ---- The heap running out ------------------------------------------------------------

struct HeapCase {
    const char* name;
    // Chooses where the failing request is armed: just before OK in SelectDrives, when the lists
    // are created, or just before the menu item that starts the sequence, when the working texts
    // are allocated.
    bool atLists;  // false: the run's working texts
    // Which request from that point on fails, counted from 1.
    int nth;
    const char* message;
};

void PrintTo(const HeapCase& c, std::ostream* out) { *out << c.name; }

class MakeDisksHeap : public ::testing::TestWithParam<HeapCase> {};

// The message, no closing notice, no lists, and every block given back.
TEST_P(MakeDisksHeap, FailureIsToldAndNothingLeaks) {
    const HeapCase c = GetParam();
    FixtureCd cd(twoCardIndex);
    const long before = platform::heapOutstanding();
    auto run = std::make_unique<ProgramRun>();
    auto& t = run->term;
    if (c.atLists) {
        acceptIntro(t);
        t.keys("A");
        t.key(keys::TAB);
        t.keys("D");
        // Armed in a step of its own directly before the key that matters. Called from the test
        // body, it would count the requests of the program's start and fail one of those instead.
        t.then([&] { platform::heapFailAt(c.nth); });
        t.key(keys::ENTER);
    } else {
        toMainScreen(t);
        t.key(keys::ALT_F);
        t.then([&] { platform::heapFailAt(c.nth); });
        t.keys("m");
    }
    t.then([&] {
        EXPECT_TRUE(t.contains(c.message)) << screenDump(t);
        // The working texts are requested before the introduction is drawn, so on their failure it
        // must not appear at all; in the list cases it was closed earlier.
        EXPECT_FALSE(t.contains(introText));
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_FALSE(t.contains(c.message));
        EXPECT_FALSE(t.contains(closingNoticeText)) << screenDump(t);
        // When the second or third list fails, the ones already created have to go as well. For
        // "EthList", request 1 succeeds and request 2 fails, and still no list may remain.
        EXPECT_FALSE(driverChoices().scsiList || driverChoices().ethList || driverChoices().cdList);
    });
    quitProgram(t);
    EXPECT_EQ(run->run(), 0);
    // The setting is global to the process, so it is switched off here, or a request not yet
    // reached could fail in a later test.
    platform::heapFailAt(0);
    EXPECT_FALSE(t.scriptExhausted());
    run.reset();  // the kit gives back its windows
    EXPECT_EQ(platform::heapOutstanding(), before);
}

// The numbers follow the order in which the program makes its requests. An allocation added or
// moved ahead of these shifts them, and the cases would then fail a different request from the one
// they are named after.
INSTANTIATE_TEST_SUITE_P(Requests, MakeDisksHeap,
                         ::testing::Values(HeapCase{"VersionPath", false, 1, "Malloc of buf failed!"},
                                           HeapCase{"VersionLine", false, 2, "Malloc of buf failed!"},
                                           HeapCase{"IndexPath", false, 3, "Malloc of buf failed!"},
                                           HeapCase{"ScsiList", true, 1, "Can not allocate memory for lists"},
                                           HeapCase{"EthList", true, 2, "Can not allocate memory for lists"},
                                           HeapCase{"CdList", true, 3, "Can not allocate memory for lists"}),
                         ByName{});

}  // namespace
