// The help window with the whole program on the scripted terminal: its size
// and place, its buttons and the history, scrolling a long text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/help/help_state.h"
#include "kitfiles/help_reader.h"
#include "scenario/help_script.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

constexpr const char* appTopic = "Tolvane Disk Utility";

// The application topic, then a chain of two more.
std::vector<HelpTopicText> chain() {
    return {
        {appTopic, "Using the utility", {"The main screen."}, "", "Second"},
        {"Second", "The second topic", {"Second text."}, appTopic, "Third"},
        {"Third", "The third topic", {"Third text."}, "Second", ""},
    };
}

struct ButtonStates {
    bool back, prev, next;
};

ButtonStates buttons(const kit::ScriptedTerminal& t) {
    const auto back = helpButton(t, "  Back  ");
    const auto prev = helpButton(t, "<< Prev ");
    const auto next = helpButton(t, " Next >>");
    EXPECT_TRUE(back && prev && next) << screenDump(t);
    if (!back || !prev || !next) return {};
    return {!drawnDisabled(t, back->left + 2, back->top), !drawnDisabled(t, prev->left + 3, prev->top),
            !drawnDisabled(t, next->left + 1, next->top)};
}

TEST(HelpWindow, BackIsEnabledOnlyWithAnEarlierTopicToGoBackTo) {
    ProgramRun run;
    openAppHelp(run, chain());
    auto& t = run.term;
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "Using the utility")) << screenDump(t);
        const ButtonStates b = buttons(t);
        EXPECT_FALSE(b.back);
        EXPECT_FALSE(b.prev);
        EXPECT_TRUE(b.next);
    });
    t.keys("n");  // Next by its hot key
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "The second topic")) << screenDump(t);
        EXPECT_FALSE(windowTitled(t, "Using the utility")) << "only one help window";
        const ButtonStates b = buttons(t);
        EXPECT_TRUE(b.back);
        EXPECT_TRUE(b.prev);
        EXPECT_TRUE(b.next);
    });
    t.keys("b");
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "Using the utility")) << screenDump(t);
        EXPECT_FALSE(buttons(t).back) << "back at the first topic of the history";
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

TEST(HelpWindow, PrevAndNextAreDisabledWhenTheirTopicIsNotInTheIndex) {
    ProgramRun run;
    openAppHelp(run, {{appTopic, "Using the utility", {"The main screen."}, "Nowhere before", "Nowhere after"}});
    auto& t = run.term;
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "Using the utility")) << screenDump(t);
        const ButtonStates b = buttons(t);
        EXPECT_FALSE(b.prev);
        EXPECT_FALSE(b.next);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

TEST(HelpWindow, PrevAndNextWalkTheChainAndBackRetracesIt) {
    ProgramRun run;
    openAppHelp(run, chain());
    auto& t = run.term;
    t.keys("n");
    t.keys("n");
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "The third topic")) << screenDump(t);
        EXPECT_FALSE(buttons(t).next);
    });
    t.keys("p");
    t.then([&] { EXPECT_TRUE(windowTitled(t, "The second topic")) << screenDump(t); });
    // History: first, second, third, second: Back goes to the third.
    t.keys("b");
    t.then([&] { EXPECT_TRUE(windowTitled(t, "The third topic")) << screenDump(t); });
    t.keys("b");
    t.keys("b");
    t.then([&] {
        EXPECT_TRUE(windowTitled(t, "Using the utility")) << screenDump(t);
        EXPECT_FALSE(buttons(t).back);
    });
    run.run();
}

// Close (button or Esc) empties the history: the next F1 starts afresh.
TEST(HelpWindow, CloseAndEscEmptyTheHistory) {
    for (const bool byButton : {true, false}) {
        ProgramRun run;
        writeHelpFile(run, chain());
        auto& t = run.term;
        toMainScreen(t);
        std::string mainScreen;
        t.then([&] { mainScreen = t.text(); });
        t.key(keys::F1);
        t.keys("n");
        // The one-line topic's window is centred: 45 x 8 at column 17, line 8;
        // its buttons are on line 12, Close from column 19.
        t.then([&] {
            const auto close = helpButton(t, "  Close ");
            ASSERT_TRUE(close) << screenDump(t);
            EXPECT_EQ(close->left, 19);
            EXPECT_EQ(close->top, 12);
        });
        if (byButton) t.click(22, 12);
        else t.key(keys::ESC);
        t.then([&] { EXPECT_EQ(t.text(), mainScreen) << "closed" << screenDump(t); });
        t.key(keys::F1);
        t.then([&] {
            ASSERT_TRUE(windowTitled(t, "Using the utility")) << screenDump(t);
            EXPECT_FALSE(buttons(t).back) << (byButton ? "button" : "Esc");
        });
        run.run();
    }
}

TEST(HelpWindow, F1InsideTheHelpWindowChangesNothing) {
    ProgramRun run;
    openAppHelp(run, chain());
    auto& t = run.term;
    std::string shown;
    t.then([&] { shown = t.text(); });
    t.key(keys::F1);
    t.key(keys::TAB);  // onto a button
    t.key(keys::F1);
    t.key(keys::SHIFT_TAB);
    t.then([&] {
        EXPECT_EQ(t.text(), shown) << screenDump(t);
        const ButtonStates b = buttons(t);
        EXPECT_FALSE(b.back);
    });
    run.run();
}

std::vector<std::string> numberedLines(int count, int width) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        std::string line = "Line " + std::to_string(i);
        line.resize(static_cast<std::size_t>(width), '.');
        lines.push_back(line);
    }
    return lines;
}

// 40 text lines on 25 screen lines: 15 shown, with a scroll bar, in a
// 22-line window; a widest line of 19 characters (measured width 20) gives
// the narrowest window, 45 wide, a 40-column text area and the buttons two
// columns right of their table columns.
TEST(HelpWindow, ALongTopicIsSizedToTheScreenAndGetsAScrollBar) {
    ProgramRun run;
    openAppHelp(run, {{appTopic, "Forty lines", numberedLines(40, 19), "", ""}});
    auto& t = run.term;
    t.then([&] {
        const auto box = windowTitled(t, "Forty lines");
        ASSERT_TRUE(box) << screenDump(t);
        EXPECT_EQ(box->height(), 22);
        EXPECT_EQ(box->width(), 45);
        EXPECT_EQ(box->left, (80 - 45) / 2) << "centred for the application window";
        EXPECT_EQ(box->top, (25 - 22) / 2);
        const int textTop = box->top + 1, barX = box->left + 40;
        EXPECT_NE(t.line(textTop + 14).find("Line 15"), std::string::npos) << screenDump(t);
        EXPECT_EQ(t.line(textTop + 15).find("Line 16"), std::string::npos);
        EXPECT_EQ(t.charAt(barX, textTop), kit::glyph::upArrow);
        EXPECT_EQ(t.charAt(barX, textTop + 14), kit::glyph::downArrow);
        EXPECT_EQ(t.charAt(barX, textTop + 1), kit::glyph::block) << "thumb at the top";
        EXPECT_EQ(t.charAt(barX, textTop + 2), kit::glyph::mediumShade);
        const auto close = helpButton(t, "  Close ");
        const auto next = helpButton(t, " Next >>");
        ASSERT_TRUE(close && next);
        EXPECT_EQ(close->left - box->left, 0 + 2);
        EXPECT_EQ(next->left - box->left, 30 + 2);
        EXPECT_EQ(close->top - box->top, 15 + 3);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// A wide topic widens the window and its text area; a short one is as high
// as its text.
TEST(HelpWindow, AWideShortTopicIsSizedToItsText) {
    ProgramRun run;
    openAppHelp(run, {{appTopic, "Wide", numberedLines(3, 59), "", ""}});
    auto& t = run.term;
    t.then([&] {
        const auto box = windowTitled(t, "Wide");
        ASSERT_TRUE(box) << screenDump(t);
        EXPECT_EQ(box->width(), 60 + 6);
        EXPECT_EQ(box->height(), 3 + 7);
        const auto close = helpButton(t, "  Close ");
        ASSERT_TRUE(close);
        EXPECT_EQ(close->left - box->left, (66 - 40) / 2);
        // The text area is 62 wide from column 1; its text from column 2.
        EXPECT_EQ(t.charAt(box->left + 60, box->top + 1), '.') << "the whole line is shown";
        EXPECT_EQ(t.charAt(box->left + 62, box->top + 1), ' ') << "no scroll bar";
    });
    run.run();
}

// 120 columns on an 80-column screen: the window is cut to the screen, all
// four buttons stay on it, and Right and Left move the text sideways.
TEST(HelpWindow, ATopicWiderThanTheScreenIsCutToItAndScrollsSideways) {
    ProgramRun run;
    std::vector<std::string> lines = numberedLines(3, 119);
    lines[0].back() = 'E';  // the last column of the widest line
    openAppHelp(run, {{appTopic, "Wider", lines, "", ""}});
    auto& t = run.term;
    t.then([&] {
        const auto box = windowTitled(t, "Wider");
        ASSERT_TRUE(box) << screenDump(t);
        EXPECT_EQ(box->left, 0);
        EXPECT_EQ(box->width(), 80);
        for (const char* label : {"  Close ", "  Back  ", "<< Prev ", " Next >>"}) {
            const auto button = helpButton(t, label);
            ASSERT_TRUE(button) << label << screenDump(t);
            EXPECT_LE(button->right, 79) << label;
        }
        EXPECT_EQ(t.charAt(box->left + 2, box->top + 1), 'L') << "the start of the line";
        EXPECT_EQ(t.line(box->top + 1).find('E'), std::string::npos) << "its end is not in view yet";
    });
    for (int i = 0; i < 60; ++i) t.key(keys::RIGHT);
    t.then([&] {
        const auto box = windowTitled(t, "Wider");
        ASSERT_TRUE(box) << screenDump(t);
        const std::string row = t.line(box->top + 1);
        EXPECT_NE(row.find('E'), std::string::npos) << "the end of the line in view: " << row;
        EXPECT_EQ(row.find("Line 1"), std::string::npos) << row;
    });
    for (int i = 0; i < 60; ++i) t.key(keys::LEFT);
    t.then([&] {
        const auto box = windowTitled(t, "Wider");
        ASSERT_TRUE(box);
        EXPECT_EQ(t.charAt(box->left + 2, box->top + 1), 'L') << screenDump(t);
    });
    run.run();
}

struct ScrollCase {
    std::string name;
    std::vector<int> keys;      // pressed in the text area
    int firstShown;             // the line at the top afterwards
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class HelpScrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(HelpScrolling, KeysScrollTheText) {
    const ScrollCase& c = GetParam();
    ProgramRun run;
    openAppHelp(run, {{appTopic, "Forty lines", numberedLines(40, 19), "", ""}});
    auto& t = run.term;
    for (int k : c.keys) t.key(k);
    t.then([&] {
        const auto box = windowTitled(t, "Forty lines");
        ASSERT_TRUE(box) << screenDump(t);
        const std::string top = "Line " + std::to_string(c.firstShown) + ".";
        EXPECT_EQ(t.line(box->top + 1).substr(static_cast<std::size_t>(box->left + 2), top.size()), top)
            << screenDump(t);
    });
    run.run();
}

constexpr int ctrlHome = keys::extended(0x77), ctrlEnd = keys::extended(0x75);

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpScrolling,
    ::testing::ValuesIn(std::vector<ScrollCase>{
        {"Down", {keys::DOWN}, 2},
        {"DownThenUp", {keys::DOWN, keys::DOWN, keys::UP}, 2},
        {"UpAtTheTop", {keys::UP}, 1},
        {"PageDown", {keys::PGDN}, 16},
        {"PageDownStopsAtTheEnd", {keys::PGDN, keys::PGDN, keys::PGDN}, 26},
        {"PageUp", {keys::PGDN, keys::PGDN, keys::PGUP}, 11},
        {"End", {keys::END}, 26},
        {"EndThenHome", {keys::END, keys::HOME}, 1},
        {"CtrlEndThenCtrlHome", {ctrlEnd, keys::DOWN, ctrlHome}, 1},
        {"CtrlEnd", {ctrlEnd}, 26},
    }),
    ByName{});

TEST(HelpWindow, ScrollBarClicksScrollTheText) {
    ProgramRun run;
    openAppHelp(run, {{appTopic, "Forty lines", numberedLines(40, 19), "", ""}});
    auto& t = run.term;
    // On 80 x 25 the window is at column 17, line 1: the bar is column 57,
    // lines 2 (up arrow) to 16 (down arrow).
    constexpr int barX = 17 + 40, upY = 2, downY = 16;
    auto topLine = [&] { return t.line(upY).substr(17 + 2, 8); };
    t.click(barX, downY);
    t.then([&] { EXPECT_EQ(topLine(), "Line 2..") << screenDump(t); });
    t.click(barX, downY - 1);  // the track below the thumb: a page on
    t.then([&] {
        EXPECT_EQ(topLine(), "Line 17.") << screenDump(t);
        EXPECT_NE(t.charAt(barX, upY + 1), kit::glyph::block) << "the thumb moved down";
    });
    t.click(barX, upY);
    t.then([&] { EXPECT_EQ(topLine(), "Line 16.") << screenDump(t); });
    t.click(barX, upY + 1);  // the track above the thumb: a page back
    t.then([&] { EXPECT_EQ(topLine(), "Line 1..") << screenDump(t); });
    // Dragging the thumb to the bottom of the track shows the end.
    t.press(barX, upY + 1);
    t.drag(barX, downY - 1);
    t.release(barX, downY - 1);
    t.then([&] { EXPECT_EQ(topLine(), "Line 26.") << screenDump(t); });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// The wheel scrolls the text under the pointer three lines a notch; turned
// over the desktop behind the modal help window it does nothing.
TEST(HelpWindow, TheWheelScrollsTheTextUnderThePointer) {
    ProgramRun run;
    openAppHelp(run, {{appTopic, "Forty lines", numberedLines(40, 19), "", ""}});
    auto& t = run.term;
    auto topLine = [&] { return t.line(2).substr(17 + 2, 8); };
    const auto wheel = [&](int x, int y, int notch) { t.send(kit::Event{kit::Event::Kind::Wheel, notch, x, y}); };
    wheel(30, 5, 1);
    t.then([&] { EXPECT_EQ(topLine(), "Line 4..") << screenDump(t); });
    wheel(30, 5, 1);
    wheel(30, 5, -1);
    t.then([&] { EXPECT_EQ(topLine(), "Line 4..") << screenDump(t); });
    wheel(2, 20, 1);  // beside the window
    t.then([&] { EXPECT_EQ(topLine(), "Line 4..") << screenDump(t); });
    for (int i = 0; i < 20; ++i) wheel(30, 5, 1);
    t.then([&] { EXPECT_EQ(topLine(), "Line 26.") << screenDump(t); });
    wheel(30, 5, -1);
    t.then([&] { EXPECT_EQ(topLine(), "Line 23.") << screenDump(t); });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// The compressed file that the build makes, alone beside the program.
TEST(HelpWindow, TheShippedCompressedFileShowsTheApplicationTopic) {
    ProgramRun run;
    const std::string title = shippedTopicTitle(appTopic);
    ASSERT_FALSE(title.empty());
    std::filesystem::copy_file(std::filesystem::path(TOLVANE_BUILD_DIR) / "Tolvane Disk Utility.hlp",
                               run.programDir.file("Tolvane Disk Utility.hlp"));
    auto& t = run.term;
    toMainScreen(t);
    t.key(keys::F1);
    t.then([&] {
        const auto box = windowTitled(t, title);
        ASSERT_TRUE(box) << screenDump(t);
        EXPECT_GT(box->top, 1) << "not the application window's title line";
        EXPECT_FALSE(buttons(t).back);
    });
    t.key(keys::ESC);
    t.then([&] { EXPECT_FALSE(t.contains("  Close ")) << screenDump(t); });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// Asked for from a dialog, the help window goes beside the dialog; from a
// menu, beside the menu.
TEST(HelpWindow, PlacedBesideTheWindowThatAsked) {
    ProgramRun run;
    writeHelpFile(run, {plainTopic("ID_FLOPPYLETTER"), plainTopic("ID_MAKEDISKS")});
    auto& t = run.term;
    acceptIntro(t);
    t.key(keys::F1);
    t.then([&] {
        const auto help = windowTitled(t, "Help on ID_FLOPPYLETTER");
        ASSERT_TRUE(help) << screenDump(t);
        // The 36 x 13 dialog at column 22, line 6 leaves 22 columns on each
        // side, too few for the help window: it goes to the right edge,
        // level with the dialog, and leaves the dialog's left part in view.
        EXPECT_EQ(help->right, 79);
        EXPECT_EQ(help->top, 6);
        EXPECT_EQ(t.charAt(22, 6), kit::glyph::tl) << "the dialog, inactive beneath";
    });
    t.key(keys::ESC);
    t.key(keys::ESC);  // SelectDrives cancelled
    t.key(keys::ESC);  // the closing notice
    t.key(keys::ALT_F);
    t.key(keys::F1);
    t.then([&] {
        const auto help = windowTitled(t, "Help on ID_MAKEDISKS");
        ASSERT_TRUE(help) << screenDump(t);
        const auto [mx, my] = t.find("Make Disks");
        ASSERT_GE(mx, 0);
        EXPECT_GT(help->left, mx + 10) << "right of the menu" << screenDump(t);
        EXPECT_EQ(help->top, my - 1) << "level with the menu's frame";
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace

namespace {

// The compressed file's code tree is read once for a run, however often help
// is shown; the index, the history and the tree go when the application
// window closes.
TEST(HelpWindow, TheTreeIsReadOnceAndEverythingGoesWithTheApplicationWindow) {
    ProgramRun run;
    std::filesystem::copy_file(std::filesystem::path(TOLVANE_BUILD_DIR) / "Tolvane Disk Utility.hlp",
                               run.programDir.file("Tolvane Disk Utility.hlp"));
    auto& t = run.term;
    const int readsBefore = kitfiles::helpTreeReads();
    toMainScreen(t);
    t.key(keys::F1);
    t.key(keys::ESC);
    t.key(keys::F1);
    t.keys("n");
    t.then([&] {
        EXPECT_EQ(kitfiles::helpTreeReads(), readsBefore + 1);
        EXPECT_FALSE(kit::helpState().index.empty());
        EXPECT_FALSE(kit::helpState().history.empty());
    });
    t.key(keys::ESC);
    t.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(kit::helpState().index.empty());
    EXPECT_TRUE(kit::helpState().history.empty());
    EXPECT_EQ(kit::helpState().window, nullptr);
    // A new run reads the tree anew.
    kitfiles::HelpIndex again;
    ASSERT_TRUE(again.load(run.programDir.file("Tolvane Disk Utility")));
    EXPECT_EQ(kitfiles::helpTreeReads(), readsBefore + 2);
}

}  // namespace

namespace {

// The shown topic is marked with its window, also when its own name would
// find an earlier topic: "?olvane..." is found for the application window,
// but "?olvane..." itself matches "Xolvane..." first.
TEST(HelpWindow, TheTopicShownIsTheOneMarkedWithTheWindow) {
    ProgramRun run;
    openAppHelp(run, {plainTopic("Xolvane Disk Utility"), plainTopic("?olvane Disk Utility")});
    auto& t = run.term;
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "Help on ?olvane Disk Utility")) << screenDump(t);
        const auto& help = kit::helpState();
        ASSERT_EQ(help.index.size(), 2u);
        ASSERT_NE(help.window, nullptr);
        EXPECT_EQ(help.index.topics()[0].window, nullptr);
        EXPECT_EQ(help.index.topics()[1].window, help.window);
    });
    t.key(keys::ESC);
    t.then([&] {
        for (const kitfiles::HelpTopic& topic : kit::helpState().index.topics()) EXPECT_EQ(topic.window, nullptr);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace
