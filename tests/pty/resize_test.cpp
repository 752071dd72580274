// Terminals of other sizes, and a terminal resized while the program runs.
#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

// Resizes the pseudo-terminal under the running program, or starts it small, and reads the screen
// to see which picture is drawn: the normal one with its status line on the last row, or the size
// notice. Rows and columns count from 0, so a terminal of 30 rows has its status line at row 29.
// Each test also ends the program and checks that the terminal was given back.
bool statusLineAt(ptytest::PtySession& p, int row) { return p.row(row).find("F1=Help") != std::string::npos; }

TEST(TerminalSize, ResizeMidRunRedrawsAtTheNewSize) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();

    p.resize(100, 30);
    ASSERT_TRUE(p.waitFor([&] { return statusLineAt(p, 29); }, stepMs)) << run.dump();
    // Column 98 did not exist at 80 columns and lies just inside the new right frame at column 99,
    // so shade there proves that the desktop grew in width too.
    EXPECT_TRUE(p.waitFor([&] { return p.cell(98, 15).text == "\u2591"; }, stepMs)) << run.dump();
    EXPECT_NE(p.row(0).find("Tolvane Disk Utility Version 1.0"), std::string::npos) << run.dump();

    p.resize(60, 20);
    ASSERT_TRUE(p.waitForText("The terminal is 60x20.", stepMs)) << run.dump();
    EXPECT_FALSE(p.contains("F1=Help")) << run.dump();
    EXPECT_FALSE(p.exited());

    p.resize(80, 25);
    // This looks at every desktop cell, so a remnant of the notice would keep it from passing.
    ASSERT_TRUE(p.waitFor([&] { return run.mainScreenComplete(); }, stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

// Below 80x24 a notice says so; no key but Alt+F4 acts on what cannot be seen.
TEST(TerminalSize, ATerminalSmallerThan80x24ShowsItsSizeAndAltF4StillEndsIt) {
    ProgramRun run(RunSettings{60, 20, {}});
    auto& p = run.pty();
    ASSERT_TRUE(p.waitForText("The terminal is 60x20.", startMs)) << run.dump();
    EXPECT_TRUE(p.waitForText("It needs at least 80x24.", stepMs)) << run.dump();
    EXPECT_FALSE(p.contains("Tolvane")) << run.dump();
    p.send(ptytest::xterm::enter);
    p.send(ptytest::xterm::esc);
    p.send(ptytest::xterm::alt('x'));
    // Keys that do nothing leave no text to wait for, so output is taken in for 100 ms before the
    // notice is looked for again.
    p.pump(100);
    EXPECT_TRUE(p.contains("The terminal is 60x20.")) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

TEST(TerminalSize, ResizeWhileADialogIsOpenKeepsTheDialogOnScreen) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.send(ptytest::xterm::alt('x'));
    ASSERT_TRUE(p.waitForText("Exit Tolvane Disk Utility?", stepMs)) << run.dump();
    p.resize(70, 22);
    ASSERT_TRUE(p.waitForText("The terminal is 70x22.", stepMs)) << run.dump();
    p.send("y");   // unseen, so not taken
    // Read while the terminal is small, not after it has grown again.
    ASSERT_TRUE(p.waitForInputRead(stepMs)) << run.dump();
    p.resize(90, 30);
    ASSERT_TRUE(p.waitFor([&] { return statusLineAt(p, 29); }, stepMs)) << run.dump();
    EXPECT_TRUE(p.waitForText("Exit Tolvane Disk Utility?", stepMs)) << run.dump();
    EXPECT_FALSE(p.exited());
    p.send("y");
    run.expectRestoredExit();
}

// The row of the minimised window's icon: its title line, cut short.
int iconRow(const ptytest::PtySession& p) {
    for (int y = 0; y < p.rows(); ++y)
        if (p.row(y).find("Tolvane Disk Util ") != std::string::npos && p.row(y).find("Version") == std::string::npos)
            return y;
    return -1;
}

// Minimised, the window is an icon at the bottom: its menus still open on the
// screen, and the icon stays at the bottom of a terminal that grows.
TEST(TerminalSize, AMinimisedWindowsMenuOpensOnTheScreenAndItsIconFollowsAResize) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    p.send(ptytest::xterm::alt('-'));
    ASSERT_TRUE(p.waitForText("Minimize", stepMs)) << run.dump();
    p.send("n");
    ASSERT_TRUE(p.waitFor([&] { return iconRow(p) == 22 && !p.contains("F1=Help"); }, stepMs)) << run.dump();

    p.send(ptytest::xterm::alt('d'));
    // The whole pull-down: its three selections and its bottom border.
    ASSERT_TRUE(p.waitFor([&] { return p.contains("Scsi") && p.contains("Ethernet") && p.contains("CD-Rom"); }, stepMs))
        << "the Drivers menu is not on the screen" << run.dump();
    const int lastItem = p.find("CD-Rom").second;
    ASSERT_LT(lastItem + 1, p.rows()) << run.dump();
    EXPECT_EQ(p.cell(p.find("CD-Rom").first - 2, lastItem + 1).text, "\u2514") << "no bottom border below" << run.dump();
    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitForNoText("Ethernet", stepMs)) << run.dump();

    p.resize(100, 30);
    EXPECT_TRUE(p.waitFor([&] { return iconRow(p) == 27; }, stepMs)) << "icon on row " << iconRow(p) << run.dump();
    p.resize(80, 25);
    EXPECT_TRUE(p.waitFor([&] { return iconRow(p) == 22; }, stepMs)) << "icon on row " << iconRow(p) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
