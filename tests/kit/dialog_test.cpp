// Dialog boxes built from tables: placement, focus order, notices, keys,
// mouse, list boxes and edit boxes; message boxes and momentary notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "support/kit_session.h"

using testsupport::KitSession;
using testsupport::screenDump;

namespace {

// Runs real dialogs and message boxes against a scripted terminal. A test normally queues keys,
// clicks and then() checks on term first and opens the window last: the modal call plays the
// script, so a check sees the screen left by the input queued before it, and the script must end
// with input that closes the window. The window procedures here fill the list, note what the
// dialog reports and pass each message on to DefaultWndProc. They are plain functions, so they
// share their findings with the tests through globals, which have to be reset between runs.
constexpr int ID_TEXT = 59, ID_NAME = 60, ID_ITEMS = 61;

// The fields after the type are column, row, height and width, counted from the dialog's top left
// corner. The label and the edit box share ID_NAME on purpose: Alt+N on the label leads to the
// field, and a lookup of ID_NAME must give the field. Tab order is table order, and
// controlsWithListHeight changes the entry at index 3, so the list box has to stay fourth.
constexpr std::array<ControlDef, 6> testControls{{
    {TEXT, 2, 1, 1, 20, "Plain text", ID_TEXT, "ID_TEXT"},
    {TEXT, 2, 3, 1, 8, "~Name:", ID_NAME, "ID_NAME"},
    {EDITBOX, 12, 3, 1, 10, nullptr, ID_NAME, "ID_NAME"},
    {LISTBOX, 2, 5, 10, 30, nullptr, ID_ITEMS, "ID_ITEMS"},
    {BUTTON, 5, 16, 1, 8, "   ~OK   ", ID_OK, "ID_OK"},
    {BUTTON, 20, 16, 1, 8, " ~Cancel ", ID_CANCEL, "ID_CANCEL"},
}};
// The two -1 values ask for centring. At 19 rows by 40 columns on the 80 by 25 screen the corner
// falls at column (80 - 40) / 2 = 20 and row (25 - 19) / 2 = 3, on which the screen positions in
// the tests rest.
constexpr DialogDef testDialog{"TestDlg", "Test Dialog", -1, -1, 19, 40, testControls};

// The same dialog with a list box of another height (its frame included).
constexpr std::array<ControlDef, 6> controlsWithListHeight(int height) {
    // Works on a copy, so testControls keeps its height of 10.
    auto controls = testControls;
    controls[3].h = height;
    return controls;
}
constexpr auto shortListControls = controlsWithListHeight(5);
// Only the list's height differs, so its first line stands at the same place in both dialogs and
// the constants below serve for both.
constexpr DialogDef shortListDialog{"TestDlg", "Test Dialog", -1, -1, 19, 40, shortListControls};
// The dialog's corner (20, 3) plus the list box's (2, 5) gives its frame at (22, 8), and the first
// line stands one cell further in.
constexpr int firstListRow = 9, listTextColumn = 23;  // "Line 0" on the screen

// The two parameters of a COMMAND message: the control's id and what happened to it.
struct Notice {
    int command, notice;
    bool operator==(const Notice&) const = default;
};
void PrintTo(const Notice& n, std::ostream* os) { *os << "{command " << n.command << ", notice " << n.notice << "}"; }
// Filled by recordingProc over the whole life of a dialog. Tests clear it within a script to look
// at the next step alone.
std::vector<Notice> notices;
std::vector<std::string> chosenLines;  // the list's selected text at each choose notice
// Read when the dialog is initiated, so a test must set it before it opens the dialog.
int linesToAdd = 3;
bool scrollBar = true;

// Fills the list as the dialog starts and records what its controls report. Every message still
// goes to DefaultWndProc, without which the dialog would not act on its keys and buttons.
int recordingProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == INITIATE_DIALOG) {
        WINDOW box = ControlWindow(wnd, ID_ITEMS);
        // The attribute only permits a bar: with eight lines or fewer in the eight rows none is
        // expected to show.
        if (scrollBar) AddAttribute(box, VSCROLLBAR);
        for (int i = 0; i < linesToAdd; ++i) {
            const std::string line = "Line " + std::to_string(i);
            // The string is gone after this pass of the loop, so the list cannot go on pointing at
            // it and has to hold its own text.
            SendMsg(box, ADDTEXT, reinterpret_cast<PARAM>(line.c_str()), 0);
        }
    }
    // A zero p2 is the command itself, such as OK being pressed, and is not a notice.
    if (msg == COMMAND && p2 != 0) notices.push_back({static_cast<int>(p1), static_cast<int>(p2)});
    if (msg == COMMAND && p1 == ID_ITEMS && p2 == LB_CHOOSE) {
        char line[64] = "";
        // Read at the moment of the notice, while the dialog and its selection still exist.
        GetListText(wnd, line, sizeof line, ID_ITEMS);
        chosenLines.emplace_back(line);
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}

// The terminal is declared before the session that is built on it, so it is also destroyed after
// it. The test bodies work through these members and the globals above.
class DialogTest : public ::testing::Test {
protected:
    kit::ScriptedTerminal term;
    std::unique_ptr<KitSession> session;
    WINDOW app = nullptr;

    // Resets the globals first, since a test may have left another line count or old notices
    // behind. Tests that need other values set them after this.
    void SetUp() override {
        notices.clear();
        chosenLines.clear();
        linesToAdd = 3;
        scrollBar = true;
        session = std::make_unique<KitSession>(term);
        app = MakeWindow(APPLICATION, "Test", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0xC406);
        ASSERT_NE(app, nullptr);
    }
    // A window that still waits for input when the script has ended fails the test here, even if
    // its other checks held.
    void TearDown() override {
        EXPECT_FALSE(term.scriptExhausted()) << "the script ran out";
        session.reset();
    }
    // Returns true when the dialog ended with OK and false when it was cancelled. The script must
    // be queued before this call, which comes back only once the dialog is closed.
    bool show() { return ShowDialog(app, testDialog, 1, recordingProc); }
};

// Each expected place is the corner (20, 3) plus the table's offset: OK at (5, 16) comes to (25,
// 19). The title of 13 columns is centred in 40, which puts it at 20 + 13 = 33.
TEST_F(DialogTest, CentredWithControlsFromItsTopLeftCorner) {
    term.then([&] {
        EXPECT_EQ(term.charAt(20, 3), 201) << "frame corner" << screenDump(term);
        EXPECT_EQ(term.find(" Test Dialog "), std::make_pair(33, 3));
        EXPECT_EQ(term.find("Plain text"), std::make_pair(22, 4));
        EXPECT_EQ(term.find("Name:"), std::make_pair(22, 6));
        EXPECT_EQ(term.find("Line 0"), std::make_pair(23, 9)) << "inside the list box's frame";
        EXPECT_EQ(term.find("   OK   "), std::make_pair(25, 19));
        EXPECT_EQ(term.find(" Cancel "), std::make_pair(40, 19));
    });
    // Queued after the checks, because once the dialog is closed there is nothing left for them to
    // see.
    term.key(keys::ESC);
    EXPECT_FALSE(show());
}

// Four Tabs go once round the four controls that take focus, and each move must report the leaving
// control before the entering one.
TEST_F(DialogTest, TabPassesOverTextLinesAndReportsFocusChanges) {
    term.key(keys::TAB);
    term.key(keys::TAB);
    term.key(keys::TAB);
    term.key(keys::TAB);
    term.then([&] {
        const std::vector<Notice> want{
            {ID_NAME, ENTERFOCUS},                                  // opening: the edit box
            {ID_NAME, LEAVEFOCUS},  {ID_ITEMS, ENTERFOCUS},         // Tab
            {ID_ITEMS, LEAVEFOCUS}, {ID_OK, ENTERFOCUS},            // Tab
            {ID_OK, LEAVEFOCUS},    {ID_CANCEL, ENTERFOCUS},        // Tab
            {ID_CANCEL, LEAVEFOCUS}, {ID_NAME, ENTERFOCUS},         // Tab wraps past the texts
        };
        EXPECT_EQ(notices, want);
        // Leaves the list empty, so that the next check sees the notices of Shift+Tab alone.
        notices.clear();
    });
    // From the edit box, the first control that takes focus, going back must pass over both texts
    // and wrap to Cancel.
    term.key(keys::SHIFT_TAB);
    term.then([&] {
        EXPECT_EQ(notices, (std::vector<Notice>{{ID_NAME, LEAVEFOCUS}, {ID_CANCEL, ENTERFOCUS}}));
    });
    term.key(keys::ENTER);
    EXPECT_FALSE(show()) << "Enter on Cancel cancels";
}

// Keys are pressed in order from the opening state, in which the edit box has the focus; ok is
// what ShowDialog must return.
struct EndCase {
    const char* name;
    std::vector<int> keys;
    bool ok;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class DialogEnds : public DialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEnds, KeysEndTheDialogAsTheyShould) {
    for (int k : GetParam().keys) term.key(k);
    EXPECT_EQ(show(), GetParam().ok);
}

// A plain letter works as a hot key only where it cannot be typed. Two Tabs lead to OK, where 'o'
// presses it. In the edit box 'c' is text, so the Enter after it answers OK; taken as the hot key
// of Cancel it would have given false.
INSTANTIATE_TEST_SUITE_P(Keys, DialogEnds,
                         ::testing::Values(EndCase{"Escape", {keys::ESC}, false},
                                           EndCase{"AltF4ClosesTheDialog", {keys::ALT_F4}, false},
                                           EndCase{"EnterInEditBox", {keys::ENTER}, true},
                                           EndCase{"AltO", {keys::altKey('o')}, true},
                                           EndCase{"AltC", {keys::altKey('c')}, false},
                                           EndCase{"LetterOnAButton", {keys::TAB, keys::TAB, 'o'}, true},
                                           EndCase{"LetterInEditBoxIsTyped", {'c', keys::ENTER}, true},
                                           EndCase{"TabToCancelThenSpace", {keys::TAB, keys::TAB, keys::TAB, ' '}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// The label takes no focus itself, so its hot key must move on to the edit box. The typed "abc"
// proves it: with the focus still on OK, the c would act as the hot key of Cancel and the dialog
// would return false.
TEST_F(DialogTest, TextHotKeyFocusesTheFieldItNames) {
    term.key(keys::TAB);
    term.key(keys::TAB);  // on OK
    term.key(keys::altKey('n'));
    term.keys("abc");
    term.key(keys::ENTER);
    EXPECT_TRUE(show());
}

// Backspace turns "hello" into "hell", Home goes to its start, and '>' must be inserted there
// rather than replace the h. The cursor is expected to be visible while the edit box has the
// focus.
TEST_F(DialogTest, EditBoxTypingAndControlTexts) {
    std::string got;
    term.keys("hello");
    term.key(keys::BS);
    term.key(keys::HOME);
    term.key('>');
    term.then([&] {
        EXPECT_TRUE(term.contains(">hell")) << screenDump(term);
        EXPECT_TRUE(term.presented().cursorVisible);
    });
    term.key(keys::ENTER);
    EXPECT_TRUE(show());
}

TEST_F(DialogTest, ListBoxSelectionNoticesAndChoosing) {
    term.key(keys::TAB);
    term.key(keys::DOWN);
    term.key(keys::DOWN);
    term.key(keys::DOWN);  // already on the last line: no notice
    term.key(keys::ENTER);
    term.key(keys::ESC);
    EXPECT_FALSE(show()) << "choosing a line does not end the dialog by itself";
    const std::vector<Notice> want{{ID_NAME, ENTERFOCUS},  {ID_NAME, LEAVEFOCUS},
                                   {ID_ITEMS, ENTERFOCUS}, {ID_ITEMS, LB_SELECTION},
                                   {ID_ITEMS, LB_SELECTION}, {ID_ITEMS, LB_CHOOSE}};
    // Makes sure there are six notices to copy. Later ones, such as those from closing, are not
    // compared.
    ASSERT_GE(notices.size(), want.size());
    EXPECT_EQ(std::vector<Notice>(notices.begin(), notices.begin() + 6), want);
}

TEST_F(DialogTest, MouseSelectsAndDoubleClickChooses) {
    term.click(25, 10);  // "Line 1"
    term.then([&] {
        ASSERT_GE(notices.size(), 3u);
        EXPECT_EQ(notices.back(), (Notice{ID_ITEMS, LB_SELECTION}));
        notices.clear();
    });
    // The choice must be the last notice, whatever the two clicks reported before it.
    term.doubleClick(25, 11);  // "Line 2"
    term.then([&] {
        ASSERT_FALSE(notices.empty());
        EXPECT_EQ(notices.back(), (Notice{ID_ITEMS, LB_CHOOSE}));
    });
    // Inside the OK button, which covers columns 25 to 32 of row 19.
    term.click(26, 19);  // OK
    EXPECT_TRUE(show());
}

struct ScrollCase {
    int lines;
    bool bar;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.lines << " lines, " << (c.bar ? "a bar" : "no bar"); }

class ScrollBar : public DialogTest, public ::testing::WithParamInterface<ScrollCase> {};

// The eight rows inside the frame are 9 to 16, and the bar's end characters are looked for in the
// right border on the first and the last of them.
TEST_P(ScrollBar, ShownExactlyWhenTheListHoldsMoreLinesThanTheBoxShows) {
    linesToAdd = GetParam().lines;
    term.then([&] {
        // The list box's right border: column 22 + 30 - 1, lines 8..17.
        EXPECT_EQ(term.charAt(51, 9) == 30, GetParam().bar) << screenDump(term);
        EXPECT_EQ(term.charAt(51, 16) == 31, GetParam().bar);
    });
    term.key(keys::ESC);
    show();
}

// Eight lines fill the box exactly and need no bar; the ninth is the first that cannot be shown.
INSTANTIATE_TEST_SUITE_P(Lines, ScrollBar,
                         ::testing::Values(ScrollCase{0, false}, ScrollCase{8, false}, ScrollCase{9, true},
                                           ScrollCase{10000, true}),
                         [](const auto& p) { return std::to_string(p.param.lines) + "Lines"; });

TEST_F(DialogTest, ALongListScrollsToItsEnd) {
    linesToAdd = 10000;
    term.key(keys::TAB);
    term.key(keys::END);
    term.then([&] {
        EXPECT_TRUE(term.contains("Line 9999")) << screenDump(term);
        EXPECT_FALSE(term.contains("Line 0 "));
        // The bound is 8 rows of 30 columns and 10 cells to spare, so 250; a repaint of the whole
        // screen would touch 2000.
        EXPECT_LE(term.changedCellsLastPresent(), 8 * 30 + 10) << "only the list's lines change";
    });
    term.key(keys::PGUP);
    term.then([&] { EXPECT_TRUE(term.contains("Line 9991")); });
    term.key(keys::ESC);
    show();
}

// The highlight stepped across the visible rows' edges: the box scrolls by
// one line exactly when the highlight would leave it, never before.
struct StepCase {
    const char* name;
    int listHeight;  // 10: 8 rows shown; 5: 3 rows shown
    int downs, ups;  // Down pressed, then Up
    // Lines count from 0: the one expected in the first visible row and the highlighted one, after
    // all steps.
    int topLine, selected;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ListSteps : public DialogTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ListSteps, TheHighlightedLineStaysInView) {
    const StepCase c = GetParam();
    // The frame takes one row at the top and one at the bottom.
    const int shown = c.listHeight - 2;
    linesToAdd = 12;
    term.key(keys::TAB);
    for (int i = 0; i < c.downs; ++i) term.key(keys::DOWN);
    for (int i = 0; i < c.ups; ++i) term.key(keys::UP);
    term.then([&] {
        const auto rowText = [&](int line) { return "Line " + std::to_string(line) + " "; };
        EXPECT_EQ(term.find(rowText(c.topLine)), std::make_pair(listTextColumn, firstListRow)) << screenDump(term);
        EXPECT_EQ(term.find(rowText(c.topLine + shown - 1)),
                  std::make_pair(listTextColumn, firstListRow + shown - 1)) << "the last row shown";
        const int selectedRow = firstListRow + c.selected - c.topLine;
        ASSERT_GE(selectedRow, firstListRow);
        ASSERT_LT(selectedRow, firstListRow + shown);
        EXPECT_EQ(term.find(rowText(c.selected)).second, selectedRow);
        // Any other visible row will do for comparing colours: the first one, or the second if the
        // highlight is on the first.
        const int otherRow = selectedRow == firstListRow ? selectedRow + 1 : firstListRow;
        EXPECT_NE(term.attrAt(listTextColumn, selectedRow), term.attrAt(listTextColumn, otherRow))
            << "the highlight is on the selected line";
    });
    term.key(keys::ESC);
    ShowDialog(app, c.listHeight == 5 ? shortListDialog : testDialog, 1, recordingProc);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ListSteps,
    ::testing::Values(StepCase{"TallOnTheLastRowShown", 10, 7, 0, 0, 7},
                      StepCase{"TallOnePastTheLastRow", 10, 8, 0, 1, 8},
                      StepCase{"TallTwoPastTheLastRow", 10, 9, 0, 2, 9},
                      StepCase{"TallBackToTheFirstRowShown", 10, 9, 7, 2, 2},
                      StepCase{"TallOneAboveTheFirstRow", 10, 9, 8, 1, 1},
                      StepCase{"TallBackToTheTop", 10, 9, 9, 0, 0},
                      StepCase{"ShortOnTheLastRowShown", 5, 2, 0, 0, 2},
                      StepCase{"ShortOnePastTheLastRow", 5, 3, 0, 1, 3},
                      StepCase{"ShortToTheEnd", 5, 11, 0, 9, 11},
                      StepCase{"ShortBackToTheFirstRowShown", 5, 11, 2, 9, 9},
                      StepCase{"ShortOneAboveTheFirstRow", 5, 11, 3, 8, 8},
                      StepCase{"ShortBackToTheTop", 5, 11, 11, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// Enter chooses the highlighted line, whichever it is.
struct ChooseCase {
    const char* name;
    std::vector<int> keys;  // after Tab to the list
    const char* chosen;
};
void PrintTo(const ChooseCase& c, std::ostream* os) { *os << c.name; }

class ListChoose : public DialogTest, public ::testing::WithParamInterface<ChooseCase> {};

// Esc has to follow Enter, as choosing a line leaves the dialog open. Comparing the whole vector
// also catches a line reported twice.
TEST_P(ListChoose, EnterChoosesTheHighlightedLine) {
    term.key(keys::TAB);
    for (int k : GetParam().keys) term.key(k);
    term.key(keys::ENTER);
    term.key(keys::ESC);
    show();
    EXPECT_EQ(chosenLines, std::vector<std::string>{GetParam().chosen});
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(std::count(notices.begin(), notices.end(), Notice{ID_ITEMS, LB_CHOOSE}), 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, ListChoose,
                         ::testing::Values(ChooseCase{"First", {}, "Line 0"},
                                           ChooseCase{"BackToTheFirst", {keys::DOWN, keys::UP}, "Line 0"},
                                           ChooseCase{"Middle", {keys::DOWN}, "Line 1"},
                                           ChooseCase{"Last", {keys::END}, "Line 2"}),
                         [](const auto& p) { return std::string(p.param.name); });

// The edit field keeps 255 characters: the one typed past them is refused,
// not kept and then cut when the field is read.
struct LimitCase {
    const char* name;
    // Characters sent to the field, and how many of them it must still hold when it is read.
    std::size_t typed, kept;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

std::string fieldText;
// Reads the field before the command reaches DefaultWndProc, because OK ends the dialog and its
// controls with it. The buffer of 512 is well above the limit of 255, so a shorter result comes
// from the field and not from the reading.
int fieldReadingProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == COMMAND && p1 == ID_OK && p2 == 0) {
        std::array<char, 512> buffer{};
        GetControlText(wnd, ID_NAME, buffer.data(), static_cast<int>(buffer.size()));
        fieldText = buffer.data();
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}

class EditLimit : public DialogTest, public ::testing::WithParamInterface<LimitCase> {};

// The letters run through the alphabet, so a lost or shifted character shows, not just a wrong
// length. The text must be the first part of what was typed: the late characters are refused and
// the early ones are not pushed out.
TEST_P(EditLimit, KeepsWhatFitsAndRefusesTheRest) {
    const LimitCase c = GetParam();
    std::string typed;
    for (std::size_t i = 0; i < c.typed; ++i) typed += static_cast<char>('a' + i % 26);
    fieldText.clear();
    term.keys(typed);
    term.key(keys::ENTER);
    EXPECT_TRUE(ShowDialog(app, testDialog, 1, fieldReadingProc));
    EXPECT_EQ(fieldText.size(), c.kept);
    EXPECT_EQ(fieldText, typed.substr(0, c.kept));
}

INSTANTIATE_TEST_SUITE_P(Lengths, EditLimit,
                         ::testing::Values(LimitCase{"OneBelowTheLimit", 254, 254},
                                           LimitCase{"AtTheLimit", 255, 255},
                                           LimitCase{"OnePastTheLimit", 256, 255},
                                           LimitCase{"FarPastTheLimit", 300, 255}),
                         [](const auto& p) { return std::string(p.param.name); });

int readingProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
std::string readText, readList;
// Starts as a class other than the one expected, so EDITBOX can only come from the lookup.
CLASS readLookupClass = NORMAL;

// Gives the list and the field their contents at the start and reads them back on OK, while the
// controls still exist. The reads go through the dialog's window and the control's id, as a
// program would do it.
int readingProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == INITIATE_DIALOG) {
        SendMsg(ControlWindow(wnd, ID_ITEMS), ADDTEXT, reinterpret_cast<PARAM>("first"), 0);
        SendMsg(ControlWindow(wnd, ID_ITEMS), ADDTEXT, reinterpret_cast<PARAM>("second"), 0);
        SetControlText(wnd, ID_NAME, "preset");
    }
    if (msg == COMMAND && p1 == ID_OK && p2 == 0) {
        // Room for seven characters and the terminator, so "preset-text-that-is-long" comes back
        // as "preset-".
        char buf[8] = "";
        GetControlText(wnd, ID_NAME, buf, sizeof buf);
        readText = buf;
        // A marker that would survive if the call wrote nothing.
        char line[64] = "untouched";
        GetListText(wnd, line, sizeof line, ID_ITEMS);
        readList = line;
        // Two controls carry this id, the label first in the table, and the lookup has to pass
        // over it.
        readLookupClass = GetClass(ControlWindow(wnd, ID_NAME));
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}

// The typed text goes on after "preset". Down on the list selects "second", and Shift+Tab returns
// to the field because Enter on the list would only choose the line and not end the dialog.
TEST_F(DialogTest, ControlTextsAreReadThroughTheirCommands) {
    term.keys("-text-that-is-long");
    term.key(keys::TAB);
    term.key(keys::DOWN);
    term.key(keys::SHIFT_TAB);
    term.key(keys::ENTER);
    EXPECT_TRUE(ShowDialog(app, testDialog, 1, readingProc));
    EXPECT_EQ(readText, "preset-") << "cut to the buffer";
    EXPECT_EQ(readList, "second");
    EXPECT_EQ(readLookupClass, EDITBOX) << "the field, not its label";
}

TEST_F(DialogTest, AUnitShowsItsTableWithItsProcedure) {
    constexpr DialogUnit unit{testDialog, readingProc};
    // Clears what an earlier test may have read, so the text below must come from this dialog.
    readText.clear();
    term.then([&] { EXPECT_EQ(term.find(" Test Dialog "), std::make_pair(33, 3)) << screenDump(term); });
    term.key(keys::ENTER);
    EXPECT_TRUE(ShowDialog(app, unit));
    EXPECT_EQ(readText, "preset") << "the unit's procedure answered the dialog";
}

struct BoxCase {
    const char* name;
    MessageKind kind;
    std::vector<int> keys;
    // True only if the first button was pressed: Yes in a question, OK in the others.
    bool result;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxes : public DialogTest, public ::testing::WithParamInterface<BoxCase> {};

// The checks come before the keys in the script, while the box is up. The line break in the text
// must give two lines, and the buttons depend on the kind: Yes and No for a question, OK
// otherwise. An error box is expected to show the title "Error".
TEST_P(MessageBoxes, OnlyTheFirstButtonCountsAsYes) {
    const BoxCase c = GetParam();
    term.then([&] {
        EXPECT_TRUE(term.contains("Line one")) << screenDump(term);
        EXPECT_TRUE(term.contains("line two"));
        if (c.kind == MessageKind::Question) {
            EXPECT_TRUE(term.contains("  Yes   "));
            EXPECT_TRUE(term.contains("   No   "));
        } else {
            EXPECT_TRUE(term.contains("   OK   "));
        }
        if (c.kind == MessageKind::Error) {
            EXPECT_TRUE(term.contains(" Error "));
        }
        if (c.kind == MessageKind::Information) {
            EXPECT_TRUE(term.contains(" Box Title "));
        }
    });
    for (int k : c.keys) term.key(k);
    EXPECT_EQ(ShowMessage(nullptr, "Box Title", "Line one\nline two", c.kind), c.result);
}

// Esc gives false even in a box whose only button is OK. In an information box 'y' belongs to no
// button, so the box must stay open until the Enter after it.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxes,
    ::testing::Values(BoxCase{"QuestionLowerY", MessageKind::Question, {'y'}, true},
                      BoxCase{"QuestionUpperY", MessageKind::Question, {'Y'}, true},
                      BoxCase{"QuestionEnterOnYes", MessageKind::Question, {keys::ENTER}, true},
                      BoxCase{"QuestionLowerN", MessageKind::Question, {'n'}, false},
                      BoxCase{"QuestionUpperN", MessageKind::Question, {'N'}, false},
                      BoxCase{"QuestionEscape", MessageKind::Question, {keys::ESC}, false},
                      BoxCase{"QuestionTabToNo", MessageKind::Question, {keys::TAB, keys::ENTER}, false},
                      BoxCase{"InformationOk", MessageKind::Information, {keys::ENTER}, true},
                      BoxCase{"InformationEscape", MessageKind::Information, {keys::ESC}, false},
                      BoxCase{"InformationIgnoresY", MessageKind::Information, {'y', keys::ENTER}, true},
                      BoxCase{"ErrorOk", MessageKind::Error, {keys::ENTER}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// One script serves two boxes in turn: the first check and Enter belong to MessageBox, the second
// pair to ErrorMessage. The same text in both lets the colour be read from the same letters.
TEST_F(DialogTest, ErrorBoxesUseTheErrorColours) {
    unsigned char info = 0, error = 0;
    term.then([&] { info = term.attrAt(term.find("Same text").first, term.find("Same text").second); });
    term.key(keys::ENTER);
    term.then([&] { error = term.attrAt(term.find("Same text").first, term.find("Same text").second); });
    term.key(keys::ENTER);
    MessageBox("Title", "Same text");
    ErrorMessage("Same text");
    EXPECT_NE(info, error);
    // The high four bits of the attribute are the background colour.
    EXPECT_EQ(error >> 4, 4) << "red background";
}

// Fifteen words of six letters, 104 columns in all: wider than an 80-column box.
std::string longLine() {
    // Single digits get a leading zero to keep every word six letters long: 15 words of six and 14
    // blanks make 104.
    std::string line;
    for (int i = 1; i <= 15; ++i) line += (i > 1 ? " word" : "word") + std::string(i < 10 ? "0" : "") + std::to_string(i);
    return line;
}

TEST_F(DialogTest, AMessageLineWiderThanTheScreenIsWrappedAtABlank) {
    const std::string line = longLine();
    term.then([&] {
        // Each word must be found whole, so none may be split where the line breaks.
        for (int i = 1; i <= 15; ++i) {
            const std::string word = "word" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            EXPECT_TRUE(term.contains(word)) << word << "\n" << screenDump(term);
        }
        // Eleven words fill the 76 columns inside the box; the twelfth starts the next line.
        EXPECT_TRUE(term.contains(line.substr(0, 76))) << screenDump(term);
        // Eleven words with their ten blanks take 66 + 10 = 76 columns, which leaves these four
        // for the second line.
        EXPECT_TRUE(term.contains(" word12 word13 word14 word15 "));
        EXPECT_TRUE(term.contains("   OK   "));
    });
    term.key(keys::ENTER);
    EXPECT_TRUE(ErrorMessage(line.c_str()));
}

TEST_F(DialogTest, AMessageBoxIsLaidOutForTheScreenAsItIsNow) {
    const std::string line = longLine();
    // The first box is up when the terminal grows; the next one is laid out
    // on the wider screen and holds the line whole.
    term.resizeTo(120, 30);
    // Closes the first box, which was opened on the 80-column screen.
    term.key(keys::ENTER);
    term.then([&] { EXPECT_TRUE(term.contains(line)) << screenDump(term); });
    term.key(keys::ENTER);
    EXPECT_TRUE(MessageBox("Narrow", line.c_str()));
    EXPECT_TRUE(MessageBox("Wide", line.c_str()));
}

// ShowMomentary returns while the notice is still up, so the screen is checked directly and no
// script is needed until the end. The leading blanks of the second line must be kept, which places
// both lines at the same column.
TEST_F(DialogTest, MomentaryNoticeStaysUntilClosed) {
    WINDOW notice = ShowMomentary("Working...\n     Please wait...");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(term.contains("Working..."));
    const auto [x, y] = term.find("Working...");
    EXPECT_EQ(term.find("     Please wait..."), std::make_pair(x, y + 1));
    SendMsg(notice, CLOSE_WINDOW, 0, 0);
    // Runs inside the message box opened below, whose loop plays the script. It shows that the
    // closed notice was also wiped from the screen.
    term.then([&] { EXPECT_FALSE(term.contains("Working...")); });
    term.key(keys::ENTER);
    MessageBox("After", "closed");
}

}  // namespace

namespace {

// Both dialogs open at the same place, so a second click left over from the first would press OK
// in the next one and make it return true. Esc must find that dialog still open and cancel it.
TEST_F(DialogTest, ADoubleClickOnAButtonPressesItOnce) {
    int dialogs = 0;
    term.doubleClick(26, 19);  // OK: the first click ends the dialog
    term.then([&] { ++dialogs; });
    term.key(keys::ESC);       // the second dialog is still open
    EXPECT_TRUE(show());
    EXPECT_FALSE(show()) << "the double click did not reach the next dialog";
    EXPECT_EQ(dialogs, 1);
}

}  // namespace

namespace {

// A zero modal argument still runs the dialog to its end and gives its answer.
TEST_F(DialogTest, ShownModallyWhateverModalSays) {
    // Stays false if the call comes back before the dialog was shown and the script played. The
    // true result in turn needs the Enter queued after the check.
    bool shownDuringTheCall = false;
    term.then([&] { shownDuringTheCall = term.contains(" Test Dialog "); });
    term.key(keys::ENTER);
    EXPECT_TRUE(ShowDialog(app, testDialog, 0, recordingProc));
    EXPECT_TRUE(shownDuringTheCall) << screenDump(term);
}

}  // namespace
