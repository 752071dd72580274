// Keys and the mouse as a terminal sends them reach the program's menus.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

TEST(MenusInATerminal, AClickOnFileOpensItsMenuAndEscClosesIt) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    const auto [x, y] = p.find("File");
    ASSERT_GE(x, 0) << run.dump();
    p.click(x + 1, y);
    ASSERT_TRUE(p.waitForText("Make Disks", stepMs)) << run.dump();
    EXPECT_TRUE(p.waitForText("Exit", stepMs)) << run.dump();
    p.send(ptytest::xterm::esc);
    EXPECT_TRUE(p.waitForNoText("Make Disks", stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

TEST(MenusInATerminal, AltLetterOpensAMenuAndItsStatusTextShows) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.send(ptytest::xterm::alt('d'));
    ASSERT_TRUE(p.waitForText("Ethernet", stepMs)) << run.dump();
    EXPECT_TRUE(p.waitForText("Select Drivers to include in kernel", stepMs)) << run.dump();
    p.send(ptytest::xterm::esc);
    EXPECT_TRUE(p.waitForNoText("Ethernet", stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

// Dragging needs button-event tracking; any-motion tracking would wake the
// program for every move of the mouse across the screen.
TEST(MenusInATerminal, TheProgramAsksForButtonEventTrackingAndNeverAnyMotion) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    ASSERT_TRUE(p.waitFor([&] { return p.output().find("\x1b[?1002h") != std::string::npos; }, stepMs))
        << testing::PrintToString(p.output());
    EXPECT_NE(p.output().find("\x1b[?1006h"), std::string::npos) << "no SGR reports: columns past 223 are lost";
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
    EXPECT_EQ(p.output().find("\x1b[?1003h"), std::string::npos) << "any-motion tracking was asked for";
    EXPECT_EQ(p.output().find("\x1b[?1000h"), std::string::npos) << "curses' own mouse mode was asked for";
}

// Only what changed is sent: moving a highlight one line costs a few
// dozen bytes, far less than a frame.
TEST(MenusInATerminal, MovingTheMenuHighlightWritesOnlyTheChangedCells) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.send(ptytest::xterm::alt('f'));
    // The status line is drawn last: with its text there the frame is complete.
    ASSERT_TRUE(p.waitForText("Make Disks, Run Fips or Defrag. Go to DOS", stepMs)) << run.dump();
    const auto [x, y] = p.find("Run Fips");
    ASSERT_GE(x, 0) << run.dump();
    const ptytest::CellLook before = p.cell(x + 2, y);
    p.clearOutput();
    p.send(ptytest::xterm::down);
    ASSERT_TRUE(p.waitFor([&] {
        const ptytest::CellLook now = p.cell(x + 2, y);
        return now.bg != before.bg || now.fg != before.fg || now.reverse != before.reverse;
    }, stepMs)) << run.dump();
    EXPECT_LT(p.output().size(), 600u) << "bytes sent for one highlight step: " << testing::PrintToString(p.output());
    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitForNoText("Run Fips", stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

// In an edit box the terminal's own cursor shows where typing goes.
TEST(MenusInATerminal, AnEditBoxShowsTheCursorWhereTypingGoes) {
    ProgramRun run;
    ASSERT_TRUE(run.pty().waitForText("F1=Help", startMs)) << run.dump();
    auto& p = run.pty();
    ASSERT_TRUE(p.waitFor([&] { return run.completeDialog("Tolvane Information").has_value(); }, stepMs))
        << run.dump();
    p.send(ptytest::xterm::enter);   // OK on the introduction: the drive letters are asked for
    ASSERT_TRUE(p.waitForText("Floppy Drive:", stepMs)) << run.dump();
    const auto [labelX, labelY] = p.find("Floppy Drive:");
    // Once the frame is complete the cursor stands in the field after the label.
    ASSERT_TRUE(p.waitFor([&] {
        return p.cursorVisible() && p.cursor().second == labelY && p.cursor().first > labelX + 13;
    }, stepMs)) << "cursor at " << p.cursor().first << "," << p.cursor().second << run.dump();
    const auto [x, y] = p.cursor();
    p.send("q");
    ASSERT_TRUE(p.waitFor([&] { return p.cell(x, y).text == "q"; }, stepMs)) << run.dump();
    EXPECT_TRUE(p.waitFor([&] { return p.cursor().first == x + 1; }, stepMs)) << run.dump();
    p.signal(SIGTERM);
    run.expectRestoredExit();
}

// tmux sends Home and End as ESC [ 1 ~ and ESC [ 4 ~, which the
// xterm-256color entry does not list: they move in the edit box, and no part
// of them is typed.
TEST(MenusInATerminal, HomeAndEndAsTmuxSendsThemMoveInAnEditBox) {
    ProgramRun run;
    ASSERT_TRUE(run.pty().waitForText("F1=Help", startMs)) << run.dump();
    auto& p = run.pty();
    ASSERT_TRUE(p.waitFor([&] { return run.completeDialog("Tolvane Information").has_value(); }, stepMs))
        << run.dump();
    p.send(ptytest::xterm::enter);
    ASSERT_TRUE(p.waitForText("Floppy Drive:", stepMs)) << run.dump();
    ASSERT_TRUE(p.waitFor([&] { return p.cursorVisible(); }, stepMs)) << run.dump();
    const auto [x, y] = p.cursor();
    const auto field = [&p, x = x, y = y] { return p.cell(x, y).text + p.cell(x + 1, y).text; };
    p.send("a");
    p.send("\x1b[1~");   // Home
    p.send("b");
    ASSERT_TRUE(p.waitFor([&] { return field() == "ba"; }, stepMs)) << field() << run.dump();
    p.send("\x1b[4~");   // End
    p.send("\x7f");
    ASSERT_TRUE(p.waitFor([&] { return field() == "b "; }, stepMs)) << field() << run.dump();
    p.send("\x1b[7~");   // rxvt's Home
    p.send("c");
    ASSERT_TRUE(p.waitFor([&] { return field() == "cb"; }, stepMs)) << field() << run.dump();
    EXPECT_FALSE(p.contains("1~")) << run.dump();
    EXPECT_FALSE(p.contains("4~")) << run.dump();
    p.signal(SIGTERM);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
