// A long driver list and the mouse, in a real terminal: the wheel scrolls the
// list, the scroll bar's thumb drags it.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pty/program_run.h"

namespace termtest {
namespace {

constexpr int drives = 20;

std::string driveName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "Drive %02d", n);
    return name;
}

// A CD whose index names twenty CD-ROM drives, more than the list box shows.
void writeLongIndex(const fs::path& cd) {
    fs::create_directories(cd / "images" / "2.10");
    std::ofstream(cd / "images" / "version") << "2.10\n";
    std::ofstream index(cd / "images" / "2.10" / "image.idx");
    index << "# fixture\n";
    for (int n = 1; n <= drives; ++n) index << n << "; None; None; " << driveName(n) << "\n";
}

// Make Disks up to the CD-ROM dialog, no SCSI and no Ethernet card.
void openCdRomDialog(ProgramRun& run) {
    auto& p = run.pty();
    ASSERT_TRUE(p.waitForText("Welcome to the Tolvane", startMs)) << run.dump();
    p.send(ptytest::xterm::enter);
    ASSERT_TRUE(p.waitForText("Floppy Drive:", stepMs)) << run.dump();
    p.send("a\td\r");
    ASSERT_TRUE(p.waitForText("Do you have a SCSI card?", stepMs)) << run.dump();
    p.send("n");
    ASSERT_TRUE(p.waitForText("Do you have an ethernet card?", stepMs)) << run.dump();
    p.send("n");
    ASSERT_TRUE(p.waitFor([&] { return p.contains("Select CD-Rom Device") && p.contains(driveName(8)); }, stepMs))
        << run.dump();
}

// The first line the list shows: the row below its top border.
struct ListPlace {
    int textX = -1, firstRow = -1, barX = -1;
};

ListPlace listPlace(const ptytest::PtySession& p) {
    const auto [x, y] = p.find(" " + driveName(1));
    ListPlace place{x + 1, y, -1};
    for (int bx = x; bx < p.columns(); ++bx)
        if (p.cell(bx, y - 1).text == "\u2510") place.barX = bx;  // the border's top right corner
    return place;
}

std::string lineAt(const ptytest::PtySession& p, const ListPlace& at, int row) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += p.cell(at.textX + i, at.firstRow + row).text;
    return s;
}

TEST(ListBoxMouse, TheWheelScrollsTheListThreeLinesANotch) {
    ProgramRun run;
    writeLongIndex(run.dir() / "cd");
    ASSERT_NO_FATAL_FAILURE(openCdRomDialog(run));
    auto& p = run.pty();
    const ListPlace at = listPlace(p);
    ASSERT_GE(at.textX, 1) << run.dump();

    p.mousePress(at.textX + 2, at.firstRow + 3, 5);  // a notch down
    EXPECT_TRUE(p.waitFor([&] { return lineAt(p, at, 0) == driveName(4); }, stepMs)) << run.dump();
    p.mousePress(at.textX + 2, at.firstRow + 3, 5);
    EXPECT_TRUE(p.waitFor([&] { return lineAt(p, at, 0) == driveName(7); }, stepMs)) << run.dump();
    // The highlighted line stays in view: the field shows the first one seen.
    EXPECT_TRUE(p.waitFor([&] { return p.contains("CD-Rom Device: " + driveName(7)); }, stepMs)) << run.dump();
    p.mousePress(at.textX + 2, at.firstRow + 3, 4);  // a notch up
    EXPECT_TRUE(p.waitFor([&] { return lineAt(p, at, 0) == driveName(4); }, stepMs)) << run.dump();
    p.signal(SIGTERM);
    run.expectRestoredExit();
}

TEST(ListBoxMouse, DraggingTheThumbDragsTheList) {
    ProgramRun run;
    writeLongIndex(run.dir() / "cd");
    ASSERT_NO_FATAL_FAILURE(openCdRomDialog(run));
    auto& p = run.pty();
    const ListPlace at = listPlace(p);
    ASSERT_GE(at.barX, 0) << run.dump();
    // The track lies between the arrows on the first and the last line shown.
    const int trackTop = at.firstRow + 1, trackBottom = at.firstRow + 6;
    ASSERT_EQ(p.cell(at.barX, trackTop).text, "\u2588") << "the thumb is not at the track's top" << run.dump();

    p.mousePress(at.barX, trackTop);
    p.mouseMove(at.barX, trackTop + 2);
    p.mouseMove(at.barX, trackBottom);
    EXPECT_TRUE(p.waitFor([&] { return lineAt(p, at, 7) == driveName(drives); }, stepMs)) << run.dump();
    EXPECT_TRUE(p.waitFor([&] { return p.cell(at.barX, trackBottom).text == "\u2588"; }, stepMs)) << run.dump();
    EXPECT_TRUE(p.waitFor([&] { return p.contains("CD-Rom Device: " + driveName(drives)); }, stepMs)) << run.dump();
    // Back up while still held, then let go: the list stays where it was let go.
    p.mouseMove(at.barX, trackTop);
    EXPECT_TRUE(p.waitFor([&] { return lineAt(p, at, 0) == driveName(1); }, stepMs)) << run.dump();
    p.mouseRelease(at.barX, trackTop);
    // Let go, the pointer drags nothing: after a move to the track's end a
    // notch of the wheel starts from the top of the list.
    p.mouseMove(at.barX, trackBottom);
    p.mousePress(at.textX, at.firstRow + 3, 5);
    EXPECT_TRUE(p.waitFor([&] { return lineAt(p, at, 0) == driveName(4); }, stepMs)) << run.dump();
    p.signal(SIGTERM);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
