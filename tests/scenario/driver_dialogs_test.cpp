// The driver selection dialogs with the whole program on the scripted
// terminal: where they are drawn, how the list box and the edit box follow
// each other, what OK accepts and refuses, and the dialogs without lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disks/driver_state.h"
#include "kit/draw/canvas.h"
#include "platform/heap.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

// Position of a control inside its dialog.
struct At {
    // Counted from the dialog's own top left corner, so the test adds left and top to get the
    // screen cell: the SCSI label at (2, 4) is expected at column 5, row 6.
    const char* text;
    int x, y;
};

// One dialog's table as the screen must show it on 80 x 25.
struct DialogCase {
    const char* name;
    char menuLetter;
    const char* title;
    // Absolute screen cells. The editX, listX, okX and cancelX below count from left instead, so
    // moving a dialog means changing left or top alone.
    int left, top, width;
    std::vector<At> texts;
    int editX, editWidth;
    int listX, listWidth;
    int okX, cancelX;
    const char* refusal;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogCase. Without it a failing case would be printed as raw bytes rather than by name.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

// Shared by the three dialogs and counted from the top of the dialog. The list height includes its
// frame, which leaves 10 - 2 = 8 rows for lines; the scroll bar cases further down depend on that
// number.
constexpr int dialogHeight = 21, editRow = 4, listRow = 6, listHeight = 10, buttonRow = 17;

// The SCSI entry must stay first: the scsi reference below is bound to element 0, and the SCSI
// tests take their title, refusal text and list geometry from it.
const std::vector<DialogCase> dialogCases{
    {"Scsi", 's', "Select Scsi Device", 3, 2, 74,
     {{"Please select your SCSI card from those listed below.", 2, 1}, {"Scsi Device:", 2, 4}},
     16, 54, 2, 69, 25, 37, "You MUST enter a Scsi Device or None!"},
    {"Ethernet", 'e', "Select Ethernet Device", 8, 2, 64,
     {{"Please select your ethernet card from those listed below.", 2, 1}, {"Ethernet Device:", 2, 4}},
     19, 41, 4, 51, 20, 32, "You MUST enter an Ethernet Device or None!"},
    {"CDRom", 'c', "Select CD-Rom Device", 0, 2, 79,
     {{"Do you have one of the following CD-ROM drives?", 2, 1},
      {"If so, select it, otherwise select None.", 2, 2},
      {"CD-Rom Device:", 2, 4}},
     16, 59, 2, 74, 28, 40, "You MUST enter a CD-Rom Device or None!"},
};

class DriverDialogLayout : public ::testing::TestWithParam<DialogCase> {};

// Opened from the Drivers menu before any Make Disks run got as far as the
// CD: the dialog is drawn from its table, its list box is empty, and only
// Cancel leaves it.
TEST_P(DriverDialogLayout, DrawnFromItsTableAndWithoutListsOnlyCancelLeaves) {
    // The lambdas below capture the locals by reference and run while run.run() plays the script
    // at the end of the test, so whatever they use has to live until then.
    const DialogCase c = GetParam();
    ProgramRun run;
    auto& t = run.term;
    toMainScreen(t);
    openDriverDialog(t, c.menuLetter);
    // The typed letter serves as a marker: an empty edit box has no visible start, while the Q
    // shows exactly which cell is its first.
    t.keys("Q");  // the edit box has the focus
    t.then([&] {
        // Both are the last cells inside the frame, hence the - 1. For SCSI that is column 3 + 74
        // - 1 = 76 and row 2 + 21 - 1 = 22.
        const int right = c.left + c.width - 1, bottom = c.top + dialogHeight - 1;
        const std::string title = std::string(" ") + c.title + " ";
        const auto [tx, ty] = t.find(title);
        EXPECT_EQ(ty, c.top) << screenDump(t);
        // Compares the two centres with a cell of tolerance, because an odd difference between
        // dialog width and title length cannot be split evenly. For SCSI the padded title is 20
        // cells wide and the centre is 3 + 37 = 40.
        EXPECT_NEAR(tx + static_cast<int>(title.size()) / 2.0, c.left + c.width / 2.0, 1.0) << "title centred";
        EXPECT_EQ(t.charAt(c.left, c.top), kit::glyph::dtl);
        EXPECT_EQ(t.charAt(right, bottom), kit::glyph::dbr);
        for (const At& text : c.texts)
            EXPECT_EQ(t.find(text.text), std::make_pair(c.left + text.x, c.top + text.y)) << text.text;
        EXPECT_EQ(t.charAt(c.left + c.editX, c.top + editRow), 'Q') << "edit box column";
        EXPECT_EQ(t.charAt(c.left + c.listX, c.top + listRow), kit::glyph::tl) << "list box frame";
        EXPECT_EQ(t.charAt(c.left + c.listX + c.listWidth - 1, c.top + listRow + listHeight - 1), kit::glyph::br);
        // One cell in from the frame on the left and two cells narrower than it, so that the frame
        // characters are not read as text.
        EXPECT_EQ(fieldText(t, c.left + c.listX + 1, c.top + listRow + 1, c.listWidth - 2), "") << "no lines";
        const std::string buttons = t.line(c.top + buttonRow);
        EXPECT_EQ(buttons.substr(static_cast<std::size_t>(c.left + c.okX), 8), "   OK   ");
        EXPECT_EQ(buttons.substr(static_cast<std::size_t>(c.left + c.cancelX), 8), " Cancel ");
    });
    // Takes the marker away again, so the OK below meets an empty buffer and is not refused merely
    // because of the Q.
    t.key(keys::BS);
    t.key(keys::TAB);  // into the empty list box: nothing to copy
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(c.title)) << "OK refused, the dialog stays" << screenDump(t);
        EXPECT_TRUE(statusShows(t, c.refusal)) << t.line(24);
        EXPECT_EQ(fieldText(t, c.left + c.editX, c.top + editRow, c.editWidth), "");
    });
    t.key(keys::ESC);
    t.then([&] {
        EXPECT_FALSE(t.contains(c.title)) << screenDump(t);
        EXPECT_FALSE(statusShows(t, c.refusal)) << "the refusal stayed after the dialog: " << t.line(24);
    });
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DriverDialogLayout, ::testing::ValuesIn(dialogCases),
                         ByName{});

// ---- The SCSI dialog with lists read from a fixture CD ---------------------

constexpr const char* driverIndex =
    "# driver dialog fixture\n"
    "0001;Adaptec AHA-1542; 3Com 3C509; Mitsumi LU005S\n"
    "0002; None; None; ATAPI IDE CD-ROM\n"
    "0003;BusLogic BT-946C; NE2000; None\n";

// Safe to bind during start-up because dialogCases is defined earlier in the same source file and
// is therefore constructed first.
const DialogCase& scsi = dialogCases[0];
// These repeat left 3, top 2, editX 16 and editWidth 54 of the SCSI entry, since a constant
// expression cannot read the vector. Change both together. The edit box starts at column 19, row
// 6.
constexpr int scsiEditX = 3 + 16, scsiEditY = 2 + editRow, scsiEditW = 54;
// The last + 1 steps over the list box frame in each direction: the first line starts at column 6,
// row 9.
constexpr int scsiLineX = 3 + 2 + 1, scsiFirstLine = 2 + listRow + 1;

std::string scsiEdit(const kit::ScriptedTerminal& t) { return fieldText(t, scsiEditX, scsiEditY, scsiEditW); }
// n counts rows in view from 0, not entries of the list; the two agree as long as nothing has
// scrolled. Rows 0 to 7 lie inside the frame.
std::string scsiLine(const kit::ScriptedTerminal& t, int n) {
    // 67 is the list width of 69 less its two frame columns.
    return fieldText(t, scsiLineX, scsiFirstLine + n, 67);
}

// After the SCSI dialog of a first run: no Ethernet card, the CD-ROM dialog
// cancelled (its empty choice matches no line), the notice put away.
void finishFirstRunAfterScsi(kit::ScriptedTerminal& t) {
    // Answers the ethernet question, so the SCSI dialog must already be closed when this step is
    // played.
    t.keys("n");
    cancelCdRomDialog(t);
}

TEST(ScsiDialog, TabCopiesTheFirstLineDownMovesTheHighlightEnterAccepts) {
    // Declared before the run so that it is destroyed after it: the fixture is there for as long
    // as the program may read it.
    FixtureCd cd(driverIndex);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t);
    t.keys("y");
    t.then([&] {
        EXPECT_TRUE(t.contains(scsi.title)) << screenDump(t);
        EXPECT_EQ(scsiLine(t, 0), "Adaptec AHA-1542");
        // The index file has a blank after the semicolon here, and it stays part of the entry. The
        // first and third SCSI names follow their semicolon directly and have none.
        EXPECT_EQ(scsiLine(t, 1), " None") << "drawn with its leading blank";
        EXPECT_EQ(scsiLine(t, 2), "BusLogic BT-946C");
        EXPECT_EQ(scsiEdit(t), "") << "the buffer starts empty";
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(scsi.title)) << "an empty buffer is refused";
        EXPECT_TRUE(statusShows(t, scsi.refusal)) << t.line(24);
        // -1 stands for no accepted choice; a refused OK must not change it.
        EXPECT_EQ(disks::driverChoices().scsiIndex, -1);
    });
    // Moving the focus into the list copies the highlighted line into the buffer, although no
    // arrow key has been pressed yet.
    t.key(keys::TAB);
    t.then([&] {
        EXPECT_EQ(scsiEdit(t), "Adaptec AHA-1542");
        EXPECT_STREQ(disks::driverChoices().selScsi.get(), "Adaptec AHA-1542");
    });
    t.key(keys::DOWN);
    t.then([&] {
        EXPECT_STREQ(disks::driverChoices().selScsi.get(), " None");
        EXPECT_EQ(scsiEdit(t), " None") << "the edit box follows";
        EXPECT_NE(t.attrAt(scsiLineX, scsiFirstLine + 1), t.attrAt(scsiLineX, scsiFirstLine + 2));
        EXPECT_NE(t.attrAt(scsiLineX, scsiFirstLine + 1), t.attrAt(scsiLineX, scsiFirstLine));
        EXPECT_EQ(t.attrAt(scsiLineX, scsiFirstLine), t.attrAt(scsiLineX, scsiFirstLine + 2));
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_FALSE(t.contains(scsi.title)) << "accepted and closed at once" << screenDump(t);
        EXPECT_TRUE(t.contains("Do you have an ethernet card?"));
        // The index counts from 0 in the order of the file, so the second line gives 1.
        EXPECT_EQ(disks::driverChoices().scsiIndex, 1);
        EXPECT_STREQ(disks::driverChoices().selScsi.get(), " None");
    });
    finishFirstRunAfterScsi(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

TEST(ScsiDialog, DoubleClickOnALineAcceptsItAtOnce) {
    FixtureCd cd(driverIndex);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t);
    t.keys("y");
    // Row 9 + 2 = 11 holds the third line, which is index 2. The column only has to fall within
    // the text.
    t.doubleClick(scsiLineX + 3, scsiFirstLine + 2);
    t.then([&] {
        EXPECT_FALSE(t.contains(scsi.title)) << screenDump(t);
        EXPECT_EQ(disks::driverChoices().scsiIndex, 2);
        EXPECT_STREQ(disks::driverChoices().selScsi.get(), "BusLogic BT-946C");
    });
    finishFirstRunAfterScsi(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

struct TypedCase {
    const char* name;
    const char* typed;
    int index;  // -1: refused
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class ScsiTypedText : public ::testing::TestWithParam<TypedCase> {};

// OK takes what stands in the edit box and accepts it only when a listed
// line equals it byte for byte.
TEST_P(ScsiTypedText, OkAcceptsOnlyAnExactlyListedText) {
    const TypedCase c = GetParam();
    FixtureCd cd(driverIndex);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t);
    t.keys("y");
    t.keys(c.typed);
    t.key(keys::ENTER);
    t.then([&] {
        // Each case starts from a fresh run in which nothing was accepted, so a refusal leaves the
        // -1 that the table expects.
        EXPECT_EQ(disks::driverChoices().scsiIndex, c.index);
        if (c.index < 0) {
            EXPECT_TRUE(t.contains(scsi.title)) << screenDump(t);
            EXPECT_TRUE(statusShows(t, scsi.refusal)) << t.line(24);
        } else {
            EXPECT_FALSE(t.contains(scsi.title)) << screenDump(t);
            EXPECT_STREQ(disks::driverChoices().selScsi.get(), c.typed);
        }
    });
    // After a refusal the dialog is still open. Closing it brings both kinds of case to the
    // ethernet question, where the shared ending starts.
    if (c.index < 0) t.key(keys::ESC);
    finishFirstRunAfterScsi(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// Each refused text differs from a listed line in one respect only: letter case, a missing leading
// blank, an added leading one or an added trailing one. Trimming or ignoring case in the
// comparison would make some of them pass.
INSTANTIATE_TEST_SUITE_P(Texts, ScsiTypedText,
                         ::testing::Values(TypedCase{"Listed", "BusLogic BT-946C", 2},
                                           TypedCase{"ListedWithItsBlank", " None", 1},
                                           TypedCase{"OtherCase", "adaptec aha-1542", -1},
                                           TypedCase{"WithoutTheBlank", "None", -1},
                                           TypedCase{"ExtraBlank", " Adaptec AHA-1542", -1},
                                           TypedCase{"TrailingBlank", "BusLogic BT-946C ", -1}),
                         ByName{});

// Cancel keeps what the highlight wrote into the buffer but not the index;
// a later unlisted OK is refused whatever was accepted before.
TEST(ScsiDialog, CancelAfterMovingTheHighlightKeepsTheBufferNotTheIndex) {
    FixtureCd cd(driverIndex);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t);
    t.keys("y");
    t.key(keys::TAB);
    t.key(keys::ENTER);  // the first line accepted
    t.then([&] { EXPECT_EQ(disks::driverChoices().scsiIndex, 0); });
    finishFirstRunAfterScsi(t);
    openDriverDialog(t, 's');
    t.then([&] { EXPECT_EQ(scsiEdit(t), "Adaptec AHA-1542") << screenDump(t); });
    t.key(keys::TAB);
    t.key(keys::DOWN);
    t.key(keys::DOWN);
    t.key(keys::ESC);
    t.then([&] {
        EXPECT_FALSE(t.contains(scsi.title));
        EXPECT_STREQ(disks::driverChoices().selScsi.get(), "BusLogic BT-946C");
        EXPECT_EQ(disks::driverChoices().scsiIndex, 0);
    });
    openDriverDialog(t, 's');
    t.then([&] { EXPECT_EQ(scsiEdit(t), "BusLogic BT-946C") << "shown again"; });
    // Whatever the X does to the text already there, the result equals no listed line.
    t.keys("X");
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(scsi.title)) << "refused after an earlier accepted choice";
        EXPECT_TRUE(statusShows(t, scsi.refusal));
        // The refusal leaves the earlier accepted index in place instead of resetting it to -1.
        EXPECT_EQ(disks::driverChoices().scsiIndex, 0);
    });
    t.key(keys::ESC);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// Answering No stores " None"; the Drivers menu's dialog then shows it and
// accepts it at its own place in the list.
TEST(ScsiDialog, NoneFromTheQuestionIsShownAndAcceptedByTheDriversMenu) {
    FixtureCd cd(driverIndex);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t);
    t.keys("n");
    t.then([&] { EXPECT_EQ(disks::driverChoices().scsiIndex, 0); });
    finishFirstRunAfterScsi(t);
    openDriverDialog(t, 's');
    t.then([&] {
        EXPECT_EQ(scsiEdit(t), " None") << screenDump(t);
        EXPECT_EQ(scsiLine(t, 0), "Adaptec AHA-1542") << "the lists of the run";
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_FALSE(t.contains(scsi.title)) << screenDump(t);
        EXPECT_EQ(disks::driverChoices().scsiIndex, 1);
    });
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

struct ScrollCase {
    const char* name;
    int entries;
    bool scrollBar;
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class ScsiScrollBar : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScsiScrollBar, ShownOnlyWhenTheListHoldsMoreThanEightLines) {
    const ScrollCase c = GetParam();
    std::string index = "# scroll bar fixture\n";
    // Keep entries between 8 and 9: the check of row 7 needs eight lines, and from i = 10 on the
    // number in front would grow to four digits.
    for (int i = 0; i < c.entries; ++i)
        index += "00" + std::to_string(i) + ";Card " + std::to_string(i) + "; None; None\n";
    FixtureCd cd(index);
    ProgramRun run;
    auto& t = run.term;
    startToQuestions(t);
    t.keys("y");
    t.then([&] {
        // The scroll bar takes the place of the right frame column, here 3 + 2 + 69 - 1 = 73.
        // Without a bar the same cells show the plain frame line.
        const int right = scsi.left + scsi.listX + scsi.listWidth - 1;
        EXPECT_EQ(t.charAt(right, scsiFirstLine), c.scrollBar ? kit::glyph::upArrow : kit::glyph::vline)
            << screenDump(t);
        // Row 7 is the last of the eight inside the frame, where the lower arrow belongs.
        EXPECT_EQ(t.charAt(right, scsiFirstLine + 7), c.scrollBar ? kit::glyph::downArrow : kit::glyph::vline);
        EXPECT_EQ(scsiLine(t, 7), "Card 7");
    });
    t.key(keys::ESC);
    finishFirstRunAfterScsi(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

// Eight entries just fill the list box and nine are the first that do not, so an error of one in
// the limit fails one of the two cases.
INSTANTIATE_TEST_SUITE_P(Sizes, ScsiScrollBar,
                         ::testing::Values(ScrollCase{"Eight", 8, false}, ScrollCase{"Nine", 9, true}),
                         ByName{});

}  // namespace
