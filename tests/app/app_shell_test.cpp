// The application window, its menus, About, Exit and the ways a run ends,
// with the whole program on the scripted terminal.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <string>

#include "kit/terminal/keys.h"
#include "platform/heap.h"
#include "support/scripted_run.h"

using testsupport::askExit;
using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;

namespace {

// Alt+F4 ends the run without the Exit question, as a test below checks, so a script that closes
// with this needs no answer key.
void quitAtOnce(kit::ScriptedTerminal& t) { t.key(keys::ALT_F4); }

std::string row(const kit::ScriptedTerminal& t, int y) { return t.line(y); }

// Calls on run.term only queue steps; the program takes them inside run.run(), so the checks sit
// in lambdas that capture by reference and the locals they use must outlive that call. find gives
// column and row, both from 0. The 32-character title starts at column 24, which leaves 24 columns
// on each side of 80. "File" fills columns 2 to 5 and two blanks follow, so "Drivers" starts at 8
// and, by the same spacing, "Help" at 17.
TEST(AppShell, StartUpScreenShowsTitleMenuBarTextureAndStatusBar) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.then([&] {
        const auto& t = run.term;
        EXPECT_EQ(t.find("Tolvane Disk Utility Version 1.0"), std::make_pair(24, 0)) << screenDump(t);
        EXPECT_EQ(t.find("File").second, 1);
        EXPECT_EQ(t.find("File").first, 2);
        EXPECT_EQ(t.find("Drivers"), std::make_pair(8, 1));
        EXPECT_EQ(t.find("Help"), std::make_pair(17, 1));
        // 176 is the light shade block of the PC character set (code page 437).
        EXPECT_EQ(t.charAt(10, 10), 176) << "desktop texture";
        EXPECT_EQ(t.find("F1=Help"), std::make_pair(1, 24));
        EXPECT_TRUE(t.started());
    });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
    EXPECT_TRUE(run.term.stopped());
}

TEST(AppShell, HotKeyLettersOfMenuTitlesStandOut) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.then([&] {
        const auto& t = run.term;
        // Columns 2, 3 and 4 hold "F", "i" and "l". Only the first may differ, so the second check
        // makes sure that the highlight ends after one letter.
        EXPECT_NE(t.attrAt(2, 1), t.attrAt(3, 1)) << "F of File is the hot key";
        EXPECT_EQ(t.attrAt(3, 1), t.attrAt(4, 1));
    });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

// shown is the whole eight-cell clock field, with a blank for a missing tens digit of the hour and
// a blank at the end. The colon must be at index 2, because the test blanks that position to get
// the other blink phase.
struct ClockCase {
    int hour, minute;
    const char* shown;
};
// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside the type;
// without it a failing case would be printed as raw bytes. The minute is not padded here: 9:05
// prints as 9:5.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.hour << ":" << c.minute << " shown as \"" << c.shown << "\""; }

class ClockFormat : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockFormat, StatusBarShowsTwelveHourTimeWithBlinkingColon) {
    const ClockCase c = GetParam();
    ProgramRun run;
    run.term.setTime(c.hour, c.minute, 0);
    toMainScreen(run.term);
    // Filled by the queued steps and compared only after run.run() has returned.
    std::string first, second;
    // The clock ends at the status bar's right end, inside the frame.
    run.term.then([&] { first = row(run.term, 24).substr(71, 8); });
    // Lets the colon change phase between the two readings.
    run.term.wait(1000);
    run.term.then([&] { second = row(run.term, 24).substr(71, 8); });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    std::string blinked = c.shown;
    blinked[2] = ' ';
    // The phase at the first reading is not fixed, so either order passes, but the two readings
    // must differ: one with the colon and one without. For 9:05 they are " 9:05am " and " 9 05am
    // ".
    EXPECT_TRUE((first == c.shown && second == blinked) || (first == blinked && second == c.shown))
        << "'" << first << "' then '" << second << "'";
}

// The cases take the edges of the twelve-hour form: a one-digit hour, noon staying 12 with pm,
// midnight turning from 0 into 12 with am, and 23 becoming 11 with pm.
INSTANTIATE_TEST_SUITE_P(Times, ClockFormat,
                         ::testing::Values(ClockCase{9, 5, " 9:05am "}, ClockCase{12, 30, "12:30pm "},
                                           ClockCase{0, 0, "12:00am "}, ClockCase{23, 59, "11:59pm "}));

// firstItem is looked for on the whole screen, and must be gone after Esc, so it has to be a text
// that the main screen does not show by itself.
struct MenuCase {
    int key;
    const char* firstItem;
    const char* status;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << "key " << c.key << ", first item \"" << c.firstItem << "\""; }

class MenuByKey : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuByKey, AltLetterOpensTheMenuAndShowsItsStatusText) {
    const MenuCase c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(c.key);
    run.term.then([&] {
        EXPECT_TRUE(run.term.contains(c.firstItem)) << screenDump(run.term);
        EXPECT_NE(row(run.term, 24).find(c.status), std::string::npos) << row(run.term, 24);
    });
    // One Esc has to close the menu and clear the status text as well. For the File menu the
    // status text itself begins with "Make Disks", so the check for the item also fails if that
    // text stays behind.
    run.term.key(keys::ESC);
    run.term.then([&] {
        EXPECT_FALSE(run.term.contains(c.firstItem)) << screenDump(run.term);
        EXPECT_EQ(row(run.term, 24).find(c.status), std::string::npos) << "status text cleared";
    });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuByKey,
                         ::testing::Values(MenuCase{keys::ALT_F, "Make Disks", "Make Disks, Run Fips or Defrag. Go to DOS"},
                                           MenuCase{keys::ALT_D, "Ethernet", "Select Drivers to include in kernel"},
                                           MenuCase{keys::ALT_H, "About...", "Get help"}));

TEST(AppShell, FileMenuListsItsSelectionsWithSeparatorAndAccelerator) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_F);
    run.term.then([&] {
        const auto& t = run.term;
        for (const char* item : {"Make Disks", "Run Fips", "Run Defrag", "Run FDisk", "DOS", "Exit"})
            EXPECT_TRUE(t.contains(item)) << item << screenDump(t);
        EXPECT_TRUE(t.contains("Alt+X"));
        // The status text of this menu also ends in "DOS", so the row is right only while find
        // gives the occurrence in the pull-down. The cell just above it must be 196, the single
        // horizontal line of code page 437.
        const int dosRow = t.find("DOS").second;
        EXPECT_EQ(t.charAt(t.find("DOS").first, dosRow - 1), 196) << "separator above DOS";
    });
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

// F10 lights the first title without opening its menu, and Right moves the light on. The status
// text follows the lit title, while the pull-down appears only on Enter.
TEST(AppShell, F10ThenArrowsWalkTheMenuBarWithStatusTexts) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::F10);
    run.term.then([&] { EXPECT_NE(row(run.term, 24).find("Go to DOS"), std::string::npos); });
    run.term.key(keys::RIGHT);
    run.term.then([&] {
        EXPECT_NE(row(run.term, 24).find("Select Drivers to include in kernel"), std::string::npos);
        EXPECT_FALSE(run.term.contains("Ethernet")) << "menu not open yet";
    });
    run.term.key(keys::ENTER);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("Ethernet")); });
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

TEST(AppShell, AboutBoxShowsItsSevenLines) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_H);
    // The plain letter picks About from the open Help menu.
    run.term.key('a');
    run.term.then([&] {
        const auto& t = run.term;
        EXPECT_TRUE(t.contains(" About Tolvane Utility ")) << screenDump(t);
        const auto [x, y] = t.find("The Tolvane Utility utilizes");
        // An ASSERT inside a lambda leaves only that lambda, and the script goes on. It is needed
        // here because a negative position, cast to an unsigned type for substr below, would be
        // far out of range.
        ASSERT_GE(y, 0);
        EXPECT_EQ(t.find("its own window kit, which implements"), std::make_pair(x, y + 1));
        EXPECT_EQ(t.find("the SAA/CUA interface on a Linux console"), std::make_pair(x, y + 2));
        EXPECT_EQ(t.find("or terminal; it was written anew"), std::make_pair(x, y + 3));
        EXPECT_EQ(t.find("in C++ for this program"), std::make_pair(x, y + 4));
        // The leading blanks belong to the text searched for, so the column is still x although
        // the dashes start four cells further right.
        EXPECT_EQ(t.find("    ------------------------ "), std::make_pair(x, y + 5));
        EXPECT_EQ(t.line(y + 6).substr(static_cast<std::size_t>(x), 20), std::string(20, ' ')) << "empty seventh line";
        EXPECT_TRUE(t.contains("   OK   "));
    });
    run.term.key(keys::ENTER);
    run.term.then([&] { EXPECT_FALSE(run.term.contains("About Tolvane Utility")); });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

TEST(AppShell, AboutByMouseOnTheHelpMenu) {
    ProgramRun run;
    toMainScreen(run.term);
    // Column 17 of row 1 is the first letter of "Help" in the menu bar.
    run.term.click(17, 1);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("About...")) << screenDump(run.term); });
    run.term.then([&] {});
    // The item's row: the pull-down's frame is on line 2.
    run.term.click(19, 3);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("About Tolvane Utility")) << screenDump(run.term); });
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

// keysBefore brings the program to the place where F1 is pressed; an empty list leaves it in the
// application window. name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct F1Case {
    const char* name;
    std::vector<int> keysBefore;
    bool about;
};
void PrintTo(const F1Case& c, std::ostream* os) { *os << c.name; }

class F1Routing : public ::testing::TestWithParam<F1Case> {};

TEST_P(F1Routing, F1IsAboutOnlyOnTheMenuBarAndTheHelpMenu) {
    const F1Case c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    for (int k : c.keysBefore) run.term.key(k);
    run.term.key(keys::F1);
    run.term.then([&] { EXPECT_EQ(run.term.contains("About Tolvane Utility"), c.about) << screenDump(run.term); });
    // Two Escs are enough for the deepest case, a box on top of an open menu. In the shallower
    // cases the spare one must do no harm: Alt+F4 still has to end the run.
    run.term.key(keys::ESC);
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, F1Routing,
                         ::testing::Values(F1Case{"ApplicationWindow", {}, false},
                                           F1Case{"FocusedMenuBar", {keys::F10}, true},
                                           F1Case{"HelpMenu", {keys::ALT_H}, true},
                                           F1Case{"FileMenu", {keys::ALT_F}, false},
                                           F1Case{"DriversMenu", {keys::ALT_D}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ExitCase {
    const char* name;
    std::vector<int> answer;
    bool ends;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitQuestion : public ::testing::TestWithParam<ExitCase> {};

// run() returns 0 whether the answer or the closing Alt+F4 ended the program, so its result cannot
// tell the cases apart. The steps after the answer do: after a yes they are never taken,
// reachedAfter stays false and steps are left pending. After a no both are taken and nothing is
// left.
TEST_P(ExitQuestion, OnlyYesEndsTheRun) {
    const ExitCase c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    askExit(run.term);
    for (int k : c.answer) run.term.key(k);
    bool reachedAfter = false;
    run.term.then([&] {
        reachedAfter = true;
        EXPECT_FALSE(run.term.contains("Exit Tolvane Disk Utility?"));
        EXPECT_TRUE(run.term.contains("Tolvane Disk Utility Version 1.0"));
    });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(reachedAfter, !c.ends) << "the program went on after the answer";
    EXPECT_EQ(run.term.pendingSteps() > 0, c.ends);
}

// Enter alone means yes, so the question must open with the focus on the Yes button; one Tab moves
// it to No.
INSTANTIATE_TEST_SUITE_P(Answers, ExitQuestion,
                         ::testing::Values(ExitCase{"LowerY", {'y'}, true}, ExitCase{"UpperY", {'Y'}, true},
                                           ExitCase{"YesButton", {keys::ENTER}, true},
                                           ExitCase{"LowerN", {'n'}, false}, ExitCase{"UpperN", {'N'}, false},
                                           ExitCase{"Escape", {keys::ESC}, false},
                                           ExitCase{"NoButton", {keys::TAB, keys::ENTER}, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(AppShell, ExitFromTheFileMenu) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_F);
    // Picks Exit, which asks its question; the next key answers it. Nothing is queued after that
    // answer, so the answer itself has to end the run.
    run.term.key('x');
    run.term.key('y');
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
    EXPECT_TRUE(run.term.stopped());
}

TEST(AppShell, AltF4AndTheSystemMenusCloseEndTheRunWithoutAsking) {
    // Each way of closing needs a ProgramRun of its own, since the one before has ended.
    for (int variant = 0; variant < 3; ++variant) {
        ProgramRun run;
        toMainScreen(run.term);
        if (variant == 0) run.term.key(keys::ALT_F4);
        if (variant == 1) {
            run.term.key(keys::ALT_MINUS);
            run.term.then([&] { EXPECT_TRUE(run.term.contains("Maximize")) << screenDump(run.term); });
            // Picks Close from the system menu, which Alt+Minus opened.
            run.term.key('c');
        }
        if (variant == 2) run.term.key(keys::CTRL_F4);
        // Reached only if the program goes on after the close, for instance because it asked a
        // question first.
        run.term.then([&] { ADD_FAILURE() << "still running after close " << variant; });
        EXPECT_EQ(run.run(), 0);
        EXPECT_TRUE(run.term.stopped());
    }
}

// The signal arrives while About is open and no key closes the box, so the dialog's own input loop
// must give way too for run() to return 0.
TEST(AppShell, QuitSignalEndsTheRunFromInsideADialog) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_H);
    run.term.key('a');
    run.term.quit();
    run.term.then([&] { ADD_FAILURE() << "still running"; });
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.term.stopped());
}

TEST(AppShell, SystemMenuEnablesByWindowState) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_MINUS);
    run.term.then([&] {
        const auto& t = run.term;
        const auto restore = t.find("Restore"), move = t.find("Move");
        ASSERT_GE(restore.second, 0) << screenDump(t);
        // The low four bits of an attribute are the text colour, and 8, dark grey, marks a
        // disabled selection. The cell after the first letter is read because a hot key letter can
        // have a colour of its own.
        EXPECT_EQ(t.attrAt(restore.first + 1, restore.second) & 0x0F, 0x08) << "Restore disabled when normal";
        EXPECT_NE(t.attrAt(move.first + 1, move.second) & 0x0F, 0x08);
    });
    run.term.key('x');  // Maximize
    // Picking Maximize closed the system menu, so it is opened again to see the new state: Restore
    // is now enabled, Size and Move are not.
    run.term.key(keys::ALT_MINUS);
    run.term.then([&] {
        const auto& t = run.term;
        const auto restore = t.find("Restore"), size = t.find("Size"), move = t.find("Move");
        EXPECT_NE(t.attrAt(restore.first + 1, restore.second) & 0x0F, 0x08) << "Restore enabled when maximised";
        EXPECT_EQ(t.attrAt(size.first + 1, size.second) & 0x0F, 0x08) << "Size disabled when maximised";
        EXPECT_EQ(t.attrAt(move.first + 1, move.second) & 0x0F, 0x08) << "Move disabled when maximised";
    });
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

// A drag moves the window by the distance between press and release. From (10, 0) to (15, 3) is 5
// right and 3 down, which takes the title from (24, 0) to (29, 3).
TEST(AppShell, DraggingTheTitleMovesAndTheCornerResizes) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.press(10, 0);
    run.term.drag(15, 3);
    run.term.release(15, 3);
    run.term.then([&] {
        EXPECT_EQ(run.term.find("Tolvane Disk Utility Version 1.0"), std::make_pair(29, 3)) << screenDump(run.term);
    });
    run.term.press(79 + 5, 24 + 3);  // the corner is off screen now: nothing happens
    run.term.release(79 + 5, 24 + 3);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);

    // The resize starts from a fresh, unmoved window, whose lower right corner is at (79, 24).
    // Dragged to (59, 19), it leaves a window of 60 by 20 cells with the status bar in row 19, so
    // (70, 22) is outside it and blank.
    ProgramRun sized;
    toMainScreen(sized.term);
    sized.term.press(79, 24);
    sized.term.drag(59, 19);
    sized.term.release(59, 19);
    sized.term.then([&] {
        EXPECT_EQ(sized.term.find("F1=Help"), std::make_pair(1, 19)) << screenDump(sized.term);
        EXPECT_EQ(sized.term.charAt(70, 22), ' ') << "outside the window";
    });
    quitAtOnce(sized.term);
    EXPECT_EQ(sized.run(), 0);
}

TEST(AppShell, UnchangedScreenWritesNothingAndAMenuMoveFewCells) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_F);
    run.term.key(keys::DOWN);
    // -1 fails both checks after the run, so a step that was never taken cannot pass for a count.
    int afterMove = -1;
    // The count is about the last screen update alone, so it has to be read before the next key is
    // sent.
    run.term.then([&] { afterMove = run.term.changedCellsLastPresent(); });
    run.term.key(keys::F2);  // a key nobody uses: the screen stays as it is
    int unchanged = -1;
    run.term.then([&] { unchanged = run.term.changedCellsLastPresent(); });
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(unchanged, 0);
    EXPECT_GT(afterMove, 0);
    // Moving the selection repaints the row it leaves and the row it reaches, at no more than 20
    // cells each: 40 at most.
    EXPECT_LE(afterMove, 2 * 20) << "only the two selection rows change";
}

// None of these codes may change the window or stop the input: the title must still be there and
// the Alt+F4 that follows must still work.
TEST(AppShell, UnknownKeysAreIgnored) {
    ProgramRun run;
    toMainScreen(run.term);
    for (int k : {0x1FFF, keys::fKey(12), keys::altF(9), 1, 200}) run.term.key(k);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("Tolvane Disk Utility Version 1.0")); });
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

// The program starts in a terminal that is too small, so the script can go to the main screen only
// after the first resize. The notice names the current size, and the status bar keeps to the last
// row: 39 when there are 40.
TEST(AppShell, ResizedTerminalsRelayOutAndSmallOnesShowTheSizeNotice) {
    ProgramRun run(60, 20);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("The terminal is 60x20.")) << screenDump(run.term); });
    run.term.resizeTo(80, 25);
    toMainScreen(run.term);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("F1=Help")); });
    run.term.resizeTo(100, 40);
    run.term.then([&] {
        EXPECT_EQ(run.term.find("F1=Help"), std::make_pair(1, 39)) << screenDump(run.term);
        EXPECT_EQ(run.term.presented().width, 100);
    });
    run.term.key(keys::ALT_H);
    run.term.key('a');
    // Shrinks the terminal while About is open, so the notice has to appear from within a dialog
    // as well. Once there is room again, Esc and Alt+F4 must work as before.
    run.term.resizeTo(30, 10);
    run.term.then([&] {
        EXPECT_EQ(run.term.presented().width, 30);
        EXPECT_TRUE(run.term.contains("The terminal is 30x10.")) << screenDump(run.term);
    });
    run.term.resizeTo(80, 25);
    run.term.key(keys::ESC);
    quitAtOnce(run.term);
    EXPECT_EQ(run.run(), 0);
}

}  // namespace

namespace {

// Three steps right and one down take the title from (24, 0) to (27, 1), and the window's lower
// right corner from (79, 24) to (82, 25), off the screen. Sizing then moves only that corner, 10
// left and 5 up, to (72, 20), so the status text is at column 1 + 3 = 4 in row 20. Enter ends each
// of the two modes.
TEST(AppShell, SystemMenuMoveAndSizeFollowTheArrowKeys) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_MINUS);
    run.term.key('m');
    for (int i = 0; i < 3; ++i) run.term.key(keys::RIGHT);
    run.term.key(keys::DOWN);
    run.term.key(keys::ENTER);
    run.term.then([&] {
        EXPECT_EQ(run.term.find("Tolvane Disk Utility Version 1.0"), std::make_pair(27, 1)) << screenDump(run.term);
    });
    run.term.key(keys::ALT_MINUS);
    run.term.key('s');
    for (int i = 0; i < 10; ++i) run.term.key(keys::LEFT);
    for (int i = 0; i < 5; ++i) run.term.key(keys::UP);
    run.term.key(keys::ENTER);
    run.term.then([&] {
        EXPECT_EQ(run.term.find("F1=Help"), std::make_pair(4, 20)) << screenDump(run.term);
        // 188 is the double-line lower right corner of code page 437.
        EXPECT_EQ(run.term.charAt(72, 20), 188) << "the lower right corner moved in";
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

}  // namespace

namespace {

// notShown is either a text from outside the menus, which would mean that the second key had run a
// selection of the open menu, or an item of the menu that should have closed.
struct SwitchCase {
    const char* name;
    int first, second;
    const char* shown;     // an item of the menu that must be open
    const char* notShown;  // what must not have happened
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class MenuSwitch : public ::testing::TestWithParam<SwitchCase> {};

// With a menu open, Alt and a letter must still address the menu bar and not count as the plain
// letter, which picks a selection. Pressing the open menu's own key again must leave that menu
// showing.
TEST_P(MenuSwitch, AltLetterInAnOpenMenuOpensThatMenu) {
    const SwitchCase c = GetParam();
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(c.first);
    run.term.key(c.second);
    run.term.then([&] {
        EXPECT_TRUE(run.term.contains(c.shown)) << screenDump(run.term);
        EXPECT_FALSE(run.term.contains(c.notShown)) << screenDump(run.term);
    });
    run.term.key(keys::ESC);
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(run.term.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuSwitch,
    ::testing::Values(SwitchCase{"FileThenDrivers", keys::ALT_F, keys::ALT_D, "Ethernet", "Warning..."},
                      SwitchCase{"FileThenFileAgain", keys::ALT_F, keys::ALT_F, "Run Defrag", "FIPS.DOC"},
                      SwitchCase{"DriversThenHelp", keys::ALT_D, keys::ALT_H, "About...", "Ethernet"},
                      SwitchCase{"HelpThenFile", keys::ALT_H, keys::ALT_F, "Make Disks", "About..."}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
