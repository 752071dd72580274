// Choosing the boot image and writing the three floppies, with the whole
// program on the scripted terminal and a stand-in rawrite.exe on a fixture CD
// that logs the argument vector of every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disks/driver_state.h"
#include "platform/heap.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

// Two comment lines first, so the typical choice (no SCSI card,
// a 3Com card, the ATAPI drive) stands at position 3: boot0003.img.
constexpr const char* writeIndex =
    "# write disks fixture\n"
    "# image; SCSI; Ethernet; CD-ROM\n"
    "0002; None; None; ATAPI IDE CD-ROM\n"
    "0003; None; 3Com 3C509; ATAPI IDE CD-ROM\n"
    "0004; Adaptec AHA-1542; None; None\n";

// The two boxes that can follow a Yes once the tool was tried;
// EachFloppyIsAskedForAndReportedOnItsOwn also derives the expected box title from which of them a
// case names.
constexpr const char* created = "Disk Created Successfully";
constexpr const char* notCreated = "Disk NOT created successfully";

// The image stands at position 1 and the drive at position 3 of the five arguments; the floppy
// tests read the image back from there.
ToolRun toolRun(std::string image, std::string drive) { return {"-f", std::move(image), "-d", std::move(drive), "-n"}; }

// No SCSI card, the second Ethernet line (" 3Com 3C509"), the first CD-ROM
// line (" ATAPI IDE CD-ROM"): the typical run's choice.
void chooseTypicalDrivers(kit::ScriptedTerminal& t, std::string_view floppy = "A", std::string_view cd = "D") {
    // Only the letters differ between callers; every key after them depends on the order in which
    // the program puts its questions.
    startToQuestions(t, floppy, cd);
    t.keys("n");
    t.keys("y");
    chooseSecondLine(t);
    // The CD-ROM field starts empty, and OK on an empty field is refused. Giving the list box the
    // focus highlights its first line and makes that the choice.
    t.key(keys::TAB);
    t.key(keys::ENTER);
}

// Answers one floppy question and checks the box that follows.
void answerFloppy(kit::ScriptedTerminal& t, bool yes, const char* expectedBox, const char* expectedTitle) {
    // The key goes to a question that must already be open, so the calls have to follow the order
    // boot, root, rescue.
    t.keys(yes ? "y" : "n");
    // The two texts are captured by value because the step runs later, from run(), when this
    // function's parameters are gone. The terminal belongs to the caller's ProgramRun and is still
    // there.
    t.then([&t, expectedBox, expectedTitle] {
        EXPECT_TRUE(t.contains(expectedBox)) << screenDump(t);
        // A title is drawn with a blank on each side; looking for both blanks keeps a longer title
        // or a message text from matching.
        EXPECT_TRUE(t.contains(std::string(" ") + expectedTitle + " ")) << screenDump(t);
    });
    // Closes the box, which lets the next question or the closing notice appear.
    t.key(keys::ENTER);
}

// ---- The argument vectors --------------------------------------------------------

struct VectorCase {
    // Also becomes the last part of the test's name, through ByName.
    const char* name;
    const char* floppy;
    const char* cd;
    // The letters are passed on as typed, with a colon added only where none was given: A becomes
    // A: and b: stays b:, in the image path as well as in the drive argument.
    std::vector<ToolRun> runs;
};

void PrintTo(const VectorCase& c, std::ostream* out) { *out << c.name; }

class WriteDisksVectors : public ::testing::TestWithParam<VectorCase> {};

// Three Yes answers with a tool that succeeds, so the log must hold one full argument vector for
// each floppy, in the order of the questions.
TEST_P(WriteDisksVectors, EachFloppyRunsTheCdToolWithImageDriveAndNoPrompt) {
    const VectorCase& c = GetParam();
    FixtureCd cd(writeIndex);
    cd.tool();
    ProgramRun run;
    auto& t = run.term;
    chooseTypicalDrivers(t, c.floppy, c.cd);
    // Each question is checked before it is answered, so a wrong order shows up here and not only
    // in the log.
    t.then([&] {
        EXPECT_TRUE(t.contains("Please insert the 'Tolvane Boot' disk")) << screenDump(t);
        EXPECT_TRUE(t.contains("Press Yes to create boot disk image"));
    });
    answerFloppy(t, true, created, "Tolvane Utility");
    t.then([&] {
        EXPECT_TRUE(t.contains("Please insert the 'Tolvane Root' disk ")) << screenDump(t);
        EXPECT_TRUE(t.contains("Press Yes to create the root disk image"));
    });
    answerFloppy(t, true, created, "Tolvane Utility");
    t.then([&] {
        EXPECT_TRUE(t.contains("Please insert the 'Tolvane Recovery' disk ")) << screenDump(t);
        EXPECT_TRUE(t.contains("Press Yes to create rescue disk image"));
    });
    answerFloppy(t, true, created, "Tolvane Utility");
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    // Compares order, count and every argument at once.
    EXPECT_EQ(cd.runs(), c.runs);
    EXPECT_EQ(t.childRuns(), 3) << "the terminal handed to each run";
}

// The expected boot image is number 3 because the typical choice matches the fixture's fourth
// line, counted from 0; the folder 1.00 appears in the boot path only.
INSTANTIATE_TEST_SUITE_P(
    Letters, WriteDisksVectors,
    ::testing::Values(VectorCase{"UpperCase", "A", "D",
                                 {toolRun("D:\\images\\1.00\\boot0003.img", "A:"),
                                  toolRun("D:\\images\\rootdisk.img", "A:"),
                                  toolRun("D:\\images\\rescue.img", "A:")}},
                      VectorCase{"LowerCaseWithColons", "b:", "d:",
                                 {toolRun("d:\\images\\1.00\\boot0003.img", "b:"),
                                  toolRun("d:\\images\\rootdisk.img", "b:"),
                                  toolRun("d:\\images\\rescue.img", "b:")}}),
    ByName{});

// ---- Yes and No, and tools that fail --------------------------------------------

struct FloppyCase {
    const char* name;
    // Read by position in step with boxes, so both need three entries.
    const char* answers;       // 'y' or 'n' for boot, root, rescue
    const char* toolLogic;     // null: no rawrite.exe on the CD
    // One text per question, while images has an entry only for a Yes that found a tool to start;
    // the two lists therefore differ in length in most cases.
    std::vector<const char*> boxes;
    std::vector<const char*> images;  // the image argument of each run, in order
};

void PrintTo(const FloppyCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* bootImage = "D:\\images\\1.00\\boot0003.img";
constexpr const char* rootImage = "D:\\images\\rootdisk.img";
constexpr const char* rescueImage = "D:\\images\\rescue.img";

const std::vector<FloppyCase> floppyCases{
    {"AllNoRunsNothing", "nnn", "exit 0",
     {"Not creating boot disk image", "Not creating root disk image", "Not creating rescue disk image"}, {}},
    {"OnlyBoot", "ynn", "exit 0", {created, "Not creating root disk image", "Not creating rescue disk image"},
     {bootImage}},
    {"OnlyRoot", "nyn", "exit 0", {"Not creating boot disk image", created, "Not creating rescue disk image"},
     {rootImage}},
    {"BootAndRescue", "yny", "exit 0", {created, "Not creating root disk image", created},
     {bootImage, rescueImage}},
    {"RootFailsTheOthersGoOn", "yyy", "case \"$2\" in *rootdisk.img) exit 1;; esac; exit 0",
     {created, notCreated, created}, {bootImage, rootImage, rescueImage}},
    {"EveryRunFails", "yyy", "exit 3", {notCreated, notCreated, notCreated}, {bootImage, rootImage, rescueImage}},
    {"KilledBySignal", "yny", "kill -KILL $$", {notCreated, "Not creating root disk image", notCreated},
     {bootImage, rescueImage}},
    {"MissingTool", "yyn", nullptr, {notCreated, notCreated, "Not creating rescue disk image"}, {}},
    // A writer that stops itself is continued; one interrupted while stopped fails.
    {"StoppedItselfAndWentOn", "yyy", "kill -STOP $$; exit 0", {created, created, created},
     {bootImage, rootImage, rescueImage}},
    {"InterruptedWhileStopped", "yny", "sh -c 'kill -STOP $1; kill -INT $1' _ $$ & wait; exit 0",
     {notCreated, "Not creating root disk image", notCreated}, {bootImage, rescueImage}},
};

class WriteDisksFloppies : public ::testing::TestWithParam<FloppyCase> {};

// A failure or a No must not stop the floppies after it, and the log may hold runs only for the
// questions answered with Yes.
TEST_P(WriteDisksFloppies, EachFloppyIsAskedForAndReportedOnItsOwn) {
    const FloppyCase& c = GetParam();
    FixtureCd cd(writeIndex);
    // Without this call the CD has no rawrite.exe; a Yes then ends in the failure box and nothing
    // is logged.
    if (c.toolLogic) cd.tool(c.toolLogic);
    ProgramRun run;
    auto& t = run.term;
    chooseTypicalDrivers(t);
    for (int i = 0; i < 3; ++i) {
        const bool yes = c.answers[i] == 'y';
        // The title follows from the answer and the box: No gives Make Disks, Yes with success
        // Tolvane Utility, and Yes with failure Error. The box is compared by its text, not by its
        // address.
        answerFloppy(t, yes, c.boxes[static_cast<std::size_t>(i)],
                     yes ? (std::string_view(c.boxes[static_cast<std::size_t>(i)]) == created ? "Tolvane Utility" : "Error")
                         : "Make Disks");
    }
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    std::vector<std::string> images;
    for (const ToolRun& r : cd.runs()) {
        // Guards the access to r[1] below, which would read past the end of a shorter run.
        ASSERT_EQ(r.size(), 5u);
        images.push_back(r[1]);
    }
    // Turned into strings first, as comparing the pointers would compare addresses.
    EXPECT_EQ(images, std::vector<std::string>(c.images.begin(), c.images.end()));
}

INSTANTIATE_TEST_SUITE_P(Answers, WriteDisksFloppies, ::testing::ValuesIn(floppyCases), ByName{});

// ---- No floppy at all ---------------------------------------------------------------

struct NoFloppyCase {
    const char* name;
    // Plays the keys up to the moment the image is looked for. It gets the CD too, so that a case
    // can change the files in the middle of the run.
    std::function<void(kit::ScriptedTerminal&, const FixtureCd&)> choose;
    // Pieces that must all be on the screen together, as a long message may be spread over lines.
    std::vector<const char*> message;
};

void PrintTo(const NoFloppyCase& c, std::ostream* out) { *out << c.name; }

// In the first case the choice is Adaptec with 3Com, but the fixture lists Adaptec only with None
// and 3Com only with None. In the second the index can still be read for the dialogs and is gone
// when it is searched.
const std::vector<NoFloppyCase> noFloppyCases{
    // A SCSI card and an Ethernet card that no line has together.
    {"NoLineMatches",
     [](kit::ScriptedTerminal& t, const FixtureCd&) {
         startToQuestions(t);
         t.keys("y");
         chooseSecondLine(t);
         t.keys("y");
         chooseSecondLine(t);
         t.key(keys::TAB);
         t.key(keys::ENTER);
     },
     {"Couldn't determine image number."}},
    {"IndexGoneAtTheScan",
     [](kit::ScriptedTerminal& t, const FixtureCd& cd) {
         startToQuestions(t);
         t.keys("n");
         t.keys("y");
         chooseSecondLine(t);
         t.key(keys::TAB);
         // Removed as a scripted step, after the lists were filled and before the ENTER that
         // closes the last dialog. Removing it while the script is being built would leave the
         // dialogs without their lists.
         t.then([&] { std::filesystem::remove(cd.dir.file(FixtureCd::indexPart)); });
         t.key(keys::ENTER);
     },
     {"Can not open", "D:\\images\\1.00\\image.idx"}},
};

class WriteDisksNoFloppy : public ::testing::TestWithParam<NoFloppyCase> {};

TEST_P(WriteDisksNoFloppy, TheMessageThenTheClosingNoticeAndNoQuestion) {
    const NoFloppyCase& c = GetParam();
    FixtureCd cd(writeIndex);
    // The tool is there on purpose: the empty log at the end then shows that the program started
    // nothing, not that it found nothing to start.
    cd.tool();
    ProgramRun run;
    auto& t = run.term;
    c.choose(t, cd);
    t.then([&] {
        for (const char* line : c.message) EXPECT_TRUE(t.contains(line)) << line << screenDump(t);
        EXPECT_TRUE(t.contains(" Error "));
        EXPECT_FALSE(t.contains("Please wait...")) << "the notice closed before the box";
    });
    t.key(keys::ENTER);
    // With the error box closed, the closing notice must come next and no floppy question in
    // between.
    t.then([&] { EXPECT_FALSE(t.contains("Please insert")) << screenDump(t); });
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(cd.runs().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteDisksNoFloppy, ::testing::ValuesIn(noFloppyCases), ByName{});

// ---- The image choice uses the texts as the dialogs left them ---------------------

// The CD-ROM dialog cancelled after its list box had the focus: the buffer
// holds the highlighted line, and the image is chosen with it.
TEST(WriteDisks, ACancelledDialogsHighlightedLineChoosesTheImage) {
    FixtureCd cd(writeIndex);
    cd.tool();
    ProgramRun run;
    auto& t = run.term;
    // Both card questions are answered with No, which leaves None for both, and the CD-ROM dialog
    // opens with an empty buffer.
    noCardsToCdRomDialog(t);
    t.key(keys::TAB);
    t.key(keys::ESC);
    t.then([&] {
        EXPECT_STREQ(disks::driverChoices().selCD.get(), " ATAPI IDE CD-ROM");
        // The index stays at -1 although the text is set, so the image can only have been found by
        // the text.
        EXPECT_EQ(disks::driverChoices().cdIndex, -1);
    });
    answerFloppy(t, true, created, "Tolvane Utility");
    answerFloppy(t, false, "Not creating root disk image", "Make Disks");
    answerFloppy(t, false, "Not creating rescue disk image", "Make Disks");
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    // The line None, None, ATAPI stands after two comment lines, at position 2 counted from 0,
    // which gives boot0002.
    EXPECT_EQ(cd.runs(), std::vector<ToolRun>{toolRun("D:\\images\\1.00\\boot0002.img", "A:")});
}

// The version file is read again for the boot floppy. Gone by then, it is
// told in its own box, nothing runs for that floppy, and the others go on.
TEST(WriteDisks, VersionFileGoneAtTheBootFloppyIsToldAndTheOthersGoOn) {
    FixtureCd cd(writeIndex);
    cd.tool();
    ProgramRun run;
    auto& t = run.term;
    chooseTypicalDrivers(t);
    // Runs with the boot question already open, so the file was still there for everything before
    // it.
    t.then([&] { std::filesystem::remove(cd.dir.file("images/version")); });
    t.keys("y");
    t.then([&] {
        EXPECT_TRUE(t.contains("Can not open")) << screenDump(t);
        EXPECT_TRUE(t.contains("D:\\images\\version"));
        // One box only: the missing file takes the place of the usual failure report and does not
        // come on top of it.
        EXPECT_FALSE(t.contains(notCreated));
    });
    t.key(keys::ENTER);
    // These two answers are for root and rescue. The boot floppy is already done, its box closed
    // by the ENTER above.
    answerFloppy(t, true, created, "Tolvane Utility");
    answerFloppy(t, true, created, "Tolvane Utility");
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    // The root and rescue paths carry no version folder, so they can do without the version file.
    EXPECT_EQ(cd.runs(), (std::vector<ToolRun>{toolRun(rootImage, "A:"), toolRun(rescueImage, "A:")}));
}

// The image number is the matching line's position in the file.
struct NumberCase {
    const char* name;
    // Filler lines ahead of the single data line; their count is that line's position, counted
    // from 0.
    int commentLines;
    const char* image;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class WriteDisksImageName : public ::testing::TestWithParam<NumberCase> {};

// The data line always begins with 0000, so an image such as boot0010 shows that the position
// counts and not the number written in the line.
TEST_P(WriteDisksImageName, FourDigitsWithLeadingZerosAndMoreWhenNeeded) {
    const NumberCase& c = GetParam();
    std::string index;
    for (int i = 0; i < c.commentLines; ++i) index += "# filler\n";
    index += "0000; None; None; ATAPI IDE CD-ROM\n";
    FixtureCd cd(index);
    cd.tool();
    ProgramRun run;
    auto& t = run.term;
    noCardsToCdRomDialog(t);
    t.key(keys::TAB);
    t.key(keys::ENTER);
    answerFloppy(t, true, created, "Tolvane Utility");
    answerFloppy(t, false, "Not creating root disk image", "Make Disks");
    answerFloppy(t, false, "Not creating rescue disk image", "Make Disks");
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_EQ(cd.runs(), std::vector<ToolRun>{toolRun(c.image, "A:")});
}

// Four digits are the least, not the limit: 9 becomes 0009, 100 becomes 0100, and 10000 keeps all
// five digits.
INSTANTIATE_TEST_SUITE_P(Numbers, WriteDisksImageName,
                         ::testing::Values(NumberCase{"Zero", 0, "D:\\images\\1.00\\boot0000.img"},
                                           NumberCase{"Nine", 9, "D:\\images\\1.00\\boot0009.img"},
                                           NumberCase{"Ten", 10, "D:\\images\\1.00\\boot0010.img"},
                                           NumberCase{"NinetyNine", 99, "D:\\images\\1.00\\boot0099.img"},
                                           NumberCase{"Hundred", 100, "D:\\images\\1.00\\boot0100.img"},
                                           NumberCase{"TenThousand", 10000, "D:\\images\\1.00\\boot10000.img"}),
                         ByName{});

// ---- The heap running out --------------------------------------------------------------

struct HeapCase {
    const char* name;
    bool atBootQuestion;  // false: armed as the CD-ROM dialog closes
    // Counted from the moment of arming, the first request being 1.
    int nth;
    const char* message;
};

void PrintTo(const HeapCase& c, std::ostream* out) { *out << c.name; }

// The working texts and the argument texts share this message; the field texts of a line have the
// other one.
constexpr const char* noBuf = "Malloc of buf failed!";
constexpr const char* noFields = "Malloc of cScsiDriver, cEthDriver, cCDDriver or cNumber failed!";

class WriteDisksHeap : public ::testing::TestWithParam<HeapCase> {};

// Requests from the moment the CD-ROM dialog closes: the four working texts,
// the notice window, then four field texts per data line. From the Yes to
// the boot question: the notice window, then the two argument texts.
TEST_P(WriteDisksHeap, FailureIsToldAndEveryBlockGoesBack) {
    const HeapCase& c = GetParam();
    FixtureCd cd(writeIndex);
    cd.tool();
    // Taken before the run exists, so the blocks of its windows are part of what must be given
    // back.
    const long before = platform::heapOutstanding();
    // On the heap so that it can be destroyed before the final count, while the test is still
    // running.
    auto run = std::make_unique<ProgramRun>();
    auto& t = run->term;
    startToQuestions(t);
    t.keys("n");
    t.keys("y");
    chooseSecondLine(t);
    t.key(keys::TAB);
    if (!c.atBootQuestion) {
        // Armed as a step between TAB and ENTER, so that requests made by the earlier dialogs are
        // not counted.
        t.then([&] { platform::heapFailAt(c.nth); });
        t.key(keys::ENTER);
        t.then([&] {
            EXPECT_TRUE(t.contains(c.message)) << screenDump(t);
            EXPECT_FALSE(t.contains("Please wait..."));
        });
        t.key(keys::ENTER);
    } else {
        t.key(keys::ENTER);
        // Here the scan has ended and the boot question is open, so the count starts with the Yes.
        t.then([&] { platform::heapFailAt(c.nth); });
        t.keys("y");
        t.then([&] { EXPECT_TRUE(t.contains(c.message)) << screenDump(t); });
        t.key(keys::ENTER);
        // Only the boot floppy is lost; the other two are still asked for, and No keeps the log
        // empty.
        answerFloppy(t, false, "Not creating root disk image", "Make Disks");
        answerFloppy(t, false, "Not creating rescue disk image", "Make Disks");
    }
    closingNotice(t);
    quitProgram(t);
    EXPECT_EQ(run->run(), 0);
    // Disarms the counter, so that a failure not yet reached cannot strike in a later test.
    platform::heapFailAt(0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(cd.runs().empty());
    run.reset();  // the kit gives back its windows
    EXPECT_EQ(platform::heapOutstanding(), before);
}

// While choosing, requests 1 to 4 are the working texts, 5 the notice window, 6 to 9 the first
// data line's fields and 10 to 13 the second's, so 11 fails in the middle of the second line.
// After the Yes, 1 is the window, 2 the image argument and 3 the drive argument.
INSTANTIATE_TEST_SUITE_P(Requests, WriteDisksHeap,
                         ::testing::Values(HeapCase{"RawritePath", false, 1, noBuf},
                                           HeapCase{"LineText", false, 2, noBuf},
                                           HeapCase{"VersionPath", false, 3, noBuf},
                                           HeapCase{"ErrorText", false, 4, noBuf},
                                           HeapCase{"FirstFieldText", false, 6, noFields},
                                           HeapCase{"LastFieldText", false, 9, noFields},
                                           HeapCase{"SecondLineFieldText", false, 11, noFields},
                                           HeapCase{"ImageArgument", true, 2, noBuf},
                                           HeapCase{"DriveArgument", true, 3, noBuf}),
                         ByName{});

}  // namespace
