// The terminal's cursor follows the focus, as screen readers and braille
// displays read it: after every frame it stands on the focused button, list
// line, menu item, link or field, shown; the clock's repaint puts it back.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pty/make_disks_run.h"
#include "pty/program_run.h"

namespace termtest {
namespace {

using ptytest::PtySession;
namespace xterm = ptytest::xterm;

// The shown text of the n cells from (x, y) on.
std::string textAt(const PtySession& p, int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n && x + i < p.columns(); ++i) s += p.cell(x + i, y).text;
    return s;
}

struct Place {
    int x = -1, y = -1;
    bool shown = false;
    std::string text;  // what the cells from there on show
};

std::string describe(const PtySession& p, std::size_t width) {
    const auto [x, y] = p.cursor();
    return "cursor at " + std::to_string(x) + "," + std::to_string(y) + (p.cursorVisible() ? " shown" : " hidden") +
           " on '" + textAt(p, x, y, static_cast<int>(width)) + "'";
}

bool cursorAt(const PtySession& p, const Place& want) {
    const auto [x, y] = p.cursor();
    return x == want.x && y == want.y && p.cursorVisible() == want.shown &&
           textAt(p, x, y, static_cast<int>(want.text.size())) == want.text;
}

// The clock's colon blinks once a second: a repaint of the status bar has
// been written once the clock's cells differ from what they were.
void expectCursorKeptOverATick(ProgramRun& run, const Place& want) {
    auto& p = run.pty();
    const int y = p.rows() - 1;
    const std::string clock = textAt(p, p.columns() - 9, y, 8);
    ASSERT_TRUE(p.waitFor([&] { return textAt(p, p.columns() - 9, y, 8) != clock; }, stepMs))
        << "the clock did not tick" << run.dump();
    EXPECT_TRUE(cursorAt(p, want)) << "after the clock's repaint: " << describe(p, want.text.size()) << run.dump();
}

struct Step {
    const char* what;
    std::string_view keys;
    const char* shownText;  // on the screen once the step is done
    Place cursor;
};

void walk(ProgramRun& run, const std::vector<Step>& steps) {
    auto& p = run.pty();
    for (const Step& s : steps) {
        p.send(s.keys);
        EXPECT_TRUE(p.waitFor([&] { return p.contains(s.shownText) && cursorAt(p, s.cursor); }, stepMs))
            << s.what << ": want " << s.cursor.x << "," << s.cursor.y << (s.cursor.shown ? " shown" : " hidden")
            << " on '" << s.cursor.text << "', " << describe(p, s.cursor.text.size()) << run.dump();
    }
}

// The application window, with no control to stand on, keeps the cursor
// hidden on its title.
const Place onTitle{24, 0, false, "Tolvane Disk Utility"};

// The whole Make Disks run on the sample CD, 80x25: no SCSI card, no
// Ethernet card, the first CD-ROM drive, three floppies into a folder.
TEST(FocusCursor, StandsOnTheFocusInEachDialogOfAMakeDisksRun) {
    TempDir floppies;
    const fs::path cd = fs::path(TOLVANE_BUILD_DIR) / "sample-cd";
    // In place, with the writer the build puts beside it.
    ProgramRun run(RunSettings{.extraEnv = {"DOS_DRIVE_D=" + cd.string(), "DOS_DRIVE_A=" + floppies.path().string() + "/"},
                               .program = TOLVANE_BINARY});
    auto& p = run.pty();
    ASSERT_TRUE(p.waitForText("Welcome to the Tolvane", startMs)) << run.dump();
    // A question box is as wide as its text: its Yes moves with it.
    const Place okAfterWrite{38, 13, true, "OK"};
    walk(run, {
        {"the introduction", "", "Welcome to the Tolvane", {32, 15, true, "OK"}},
        {"the drive letters", xterm::enter, "Select Your Drives", {40, 10, true, " "}},
        {"the floppy letter typed", "a", "Select Your Drives", {41, 10, true, " "}},
        {"the CD-ROM letter typed", "\td", "Select Your Drives", {41, 12, true, " "}},
        {"the SCSI question", xterm::enter, "Do you have a SCSI card?", {32, 13, true, "Yes"}},
        {"the Ethernet question", "n", "Do you have an ethernet card?", {31, 13, true, "Yes"}},
        {"the CD-ROM dialog's field", "n", "Select CD-Rom Device", {16, 6, true, " "}},
        {"the CD-ROM list's first line", xterm::tab, "Select CD-Rom Device", {3, 9, true, " ATAPI IDE CD-ROM"}},
        {"the boot floppy question", xterm::enter, "Please insert the 'Tolvane Boot' disk", {31, 13, true, "Yes"}},
        {"the boot floppy written", "y", "Disk Created Successfully", okAfterWrite},
        {"the root floppy question", xterm::enter, "Please insert the 'Tolvane Root' disk", {31, 13, true, "Yes"}},
        {"the root floppy written", "y", "Disk Created Successfully", okAfterWrite},
        {"the rescue floppy question", xterm::enter, "Please insert the 'Tolvane Recovery' disk", {32, 13, true, "Yes"}},
        {"the rescue floppy written", "y", "Disk Created Successfully", okAfterWrite},
        {"the partition notice", xterm::enter, "The Tolvane Desktop Environment requires", {27, 20, true, "OK"}},
    });
    expectCursorKeptOverATick(run, {27, 20, true, "OK"});
    walk(run, {{"the main screen", xterm::enter, "F1=Help", onTitle}});
    p.send(xterm::altF4);
    run.expectRestoredExit();
}

// The menus, a message box and the help window on the main screen, 80x25.
TEST(FocusCursor, StandsOnTheMenuItemTheBoxButtonAndTheHelpLink) {
    RunSettings settings;
    for (const char* name : {"Tolvane Disk Utility.hlp", "Tolvane Disk Utility.TXT"}) {
        const std::optional<std::string> contents = testfixture::readFile(fs::path(TOLVANE_BUILD_DIR) / name);
        ASSERT_TRUE(contents) << "the build left no " << name << " beside the program";
        settings.files.emplace_back(name, *contents);
    }
    ProgramRun run(settings);
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    walk(run, {
        {"the main screen", "", "F1=Help", onTitle},
        {"the File menu", xterm::alt('f'), "Make Disks, Run Fips or Defrag", {3, 3, true, "Make Disks"}},
        {"its second selection", xterm::down, "Make Disks, Run Fips or Defrag", {3, 4, true, "Run Fips"}},
        {"the menu put away", xterm::esc, "F1=Help", onTitle},
        {"the menu bar", xterm::f10, "Make Disks, Run Fips or Defrag", {2, 1, true, "File"}},
        {"its next title", xterm::right, "Select Drivers to include in kernel", {8, 1, true, "Drivers"}},
        {"the menu bar left", xterm::esc, "F1=Help", onTitle},
        {"the Help menu", xterm::alt('h'), "Get help", {18, 3, true, "About..."}},
        {"the About box", xterm::enter, "About Tolvane Utility", {39, 16, true, "OK"}},
    });
    expectCursorKeptOverATick(run, {39, 16, true, "OK"});
    walk(run, {
        {"the About box closed", xterm::enter, "F1=Help", onTitle},
        {"the help window's text", xterm::f1, "Close", {7, 4, true, "This program writes"}},
        {"its first link", xterm::tab, "Close", {12, 8, true, "Make Disks"}},
        {"its second link", xterm::tab, "Close", {21, 10, true, "partition notice"}},
    });
    expectCursorKeptOverATick(run, {21, 10, true, "partition notice"});
    walk(run, {{"the help window closed", xterm::esc, "F1=Help", onTitle}});
    run.pty().send(xterm::altF4);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
