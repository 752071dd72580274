// The program's first screen in a real terminal emulator.
#include <signal.h>

#include <gtest/gtest.h>

#include "pty/program_run.h"

namespace termtest {
namespace {

// Starts the program in an emulated terminal and reads back the cells, text and modes of its first
// screen. The first two tests use the default settings, the third a C locale and the fourth
// NO_COLOR. Each test has its own ProgramRun, so none depends on another, and waits for the screen
// to be drawn before it reads it. The last two also end the program and check its exit.
TEST(StartupScreen, ShowsTheApplicationWindowOnTheAlternateScreen) {
    ProgramRun run;
    ASSERT_TRUE(run.pty().started());
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();

    EXPECT_TRUE(p.altScreen());
    EXPECT_NE(p.row(0).find("Tolvane Disk Utility Version 1.0"), std::string::npos) << run.dump();
    const std::string menuBar = p.row(1);
    for (const char* title : {"File", "Drivers", "Help"})
        EXPECT_NE(menuBar.find(title), std::string::npos) << title << run.dump();
    EXPECT_NE(p.row(p.rows() - 1).find("F1=Help"), std::string::npos) << run.dump();
    // The desktop is filled with the light shade.
    EXPECT_NE(p.row(p.rows() / 2).find("\u2591\u2591\u2591\u2591"), std::string::npos) << run.dump();
    EXPECT_FALSE(p.cursorVisible());
    EXPECT_NE(p.mouseMode(), 0) << "the program asked for no mouse reports";
}

TEST(StartupScreen, DrawsInColourWithTheMenuHotKeysSetApart) {
    ProgramRun run;
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    const auto [fileX, fileY] = p.find("File");
    // A negative column means the title was not found; stopping here keeps it from being used as a
    // cell position below.
    ASSERT_GE(fileX, 0) << run.dump();
    const ptytest::CellLook hot = p.cell(fileX, fileY);       // the F of ~File
    const ptytest::CellLook plain = p.cell(fileX + 1, fileY);
    EXPECT_NE(plain.bg, -1) << "drawn in the terminal's default colours";
    // One difference is enough, so a hot key that is only bold passes too.
    EXPECT_TRUE(hot.fg != plain.fg || hot.bg != plain.bg || hot.bold != plain.bold)
        << "the hot key letter looks like the rest of the title";
}

// A terminal without UTF-8 gets the line-drawing character set.
TEST(StartupScreen, WithoutUtf8TheDesktopAndFramesUseLineDrawing) {
    RunSettings settings;
    settings.lang = "C";
    ProgramRun run(settings);
    ASSERT_TRUE(run.pty().waitForText("F1=Help", startMs)) << run.dump();
    auto& p = run.pty();
    // The line-drawing set's checkerboard stands in for the light shade.
    EXPECT_TRUE(p.waitFor([&] { return p.cell(10, p.rows() / 2).text == "\u2592"; }, stepMs)) << run.dump();
    // Checked after the wait above, once the desktop has been drawn with the other shade.
    EXPECT_FALSE(p.contains("\u2591"));
    EXPECT_NE(p.row(0).find("Tolvane Disk Utility Version 1.0"), std::string::npos) << run.dump();
    EXPECT_TRUE(p.cell(0, 3).text == "\u2502") << p.cell(0, 3).text << run.dump();
    p.signal(SIGTERM);
    run.expectRestoredExit();
}

TEST(StartupScreen, NoColorDrawsWithoutColoursAndSetsTheMenuBarApart) {
    ProgramRun run(RunSettings{80, 25, {"NO_COLOR=1"}});
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    int reversed = 0;
    for (int y = 0; y < p.rows(); ++y) {
        for (int x = 0; x < p.columns(); ++x) {
            const ptytest::CellLook c = p.cell(x, y);
            // -1 is the terminal's default colour. ASSERT ends the test at the first coloured
            // cell, so a failure gives one screen dump instead of up to 2000 for 80 by 25.
            ASSERT_EQ(c.fg, -1) << "colour at " << x << "," << y << run.dump();
            ASSERT_EQ(c.bg, -1) << "colour at " << x << "," << y << run.dump();
            if (c.reverse) ++reversed;
        }
    }
    // With both colours at their defaults in each cell, reverse video is the difference counted
    // here.
    EXPECT_GT(reversed, 0) << "everything looks the same";
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
