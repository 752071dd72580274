// Links in the help window: Tab and Shift+Tab through them, cross-references
// followed by Enter and by a double click, definitions in a pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/help/help_state.h"
#include "scenario/help_script.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

// Three links in a three-line text: shown as
//   "See Make Disks and image index."   (columns 4-13 and 19-29)
//   "Second line."
//   "Then drives here."                  (columns 5-10)
std::vector<HelpTopicText> linkedTopics() {
    return {
        {"Tolvane Disk Utility",
         "Links",
         {"See [..Make Disks]<MakeTopic> and [*.image index]<IndexDef>.", "Second line.",
          "Then [.xdrives]<DrivesTopic> here."},
         "",
         ""},
        {"MakeTopic", "Making disks", {"Make text."}, "", ""},
        {"DrivesTopic", "Drive letters", {"Drives text."}, "", ""},
        {"IndexDef", "Image index", {"The file that names", "the boot [.xdisk images]<Images>."}, "", ""},
    };
}

// The window is 45 x 10 at column 17, line 7; the text starts at column 19,
// line 8.
constexpr int textX = 19, textY = 8;
struct LinkAt {
    int x, y, length;
};
constexpr LinkAt makeDisks{textX + 4, textY, 10}, imageIndex{textX + 19, textY, 11},
    drives{textX + 5, textY + 2, 6};
constexpr LinkAt links[] = {makeDisks, imageIndex, drives};

// Which link is drawn selected; -1 for none. Every other link must be drawn
// in the link colours, the plain text in the text colours.
int selectedLink(const kit::ScriptedTerminal& t) {
    int selected = -1;
    for (int i = 0; i < 3; ++i) {
        const LinkAt& l = links[i];
        const auto attr = t.attrAt(l.x, l.y);
        for (int x = l.x; x < l.x + l.length; ++x) EXPECT_EQ(t.attrAt(x, l.y), attr) << "link " << i;
        if (attr == helpSelected) selected = i;
        else EXPECT_EQ(attr, helpLink) << "link " << i << screenDump(t);
    }
    EXPECT_EQ(t.attrAt(textX, textY), helpText);
    EXPECT_EQ(t.attrAt(makeDisks.x + makeDisks.length, textY), helpText);
    return selected;
}

class HelpLinks : public ::testing::Test {
protected:
    ProgramRun run;
    kit::ScriptedTerminal& t = run.term;

    void SetUp() override {
        openAppHelp(run, linkedTopics());
        t.then([this] {
            ASSERT_TRUE(windowTitled(t, "Links")) << screenDump(t);
            EXPECT_EQ(t.line(textY).substr(textX, 31), "See Make Disks and image index.");
            EXPECT_EQ(t.line(textY + 2).substr(textX, 17), "Then drives here.");
        });
    }
    void expectSelected(int link) {
        t.then([this, link] { EXPECT_EQ(selectedLink(t), link) << screenDump(t); });
    }
    void expectWindow(std::string title) {
        t.then([this, title] { EXPECT_TRUE(windowTitled(t, title)) << title << screenDump(t); });
    }
};

TEST_F(HelpLinks, TabAndShiftTabStepThroughTheLinksAndWrap) {
    expectSelected(-1);
    t.key(keys::TAB);
    expectSelected(0);
    t.key(keys::TAB);
    // Only the two links changed: nothing else was drawn again.
    t.then([this] { EXPECT_EQ(t.changedCellsLastPresent(), makeDisks.length + imageIndex.length); });
    expectSelected(1);
    t.key(keys::TAB);
    expectSelected(2);
    t.key(keys::TAB);
    expectSelected(0);
    t.key(keys::SHIFT_TAB);
    expectSelected(2);
    t.key(keys::SHIFT_TAB);
    expectSelected(1);
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

TEST_F(HelpLinks, ShiftTabFirstSelectsTheLastLink) {
    t.key(keys::SHIFT_TAB);
    expectSelected(2);
    run.run();
}

TEST_F(HelpLinks, EnterFollowsACrossReference) {
    t.key(keys::TAB);
    t.key(keys::TAB);
    t.key(keys::TAB);
    t.key(keys::ENTER);
    expectWindow("Drive letters");
    t.then([this] { EXPECT_FALSE(windowTitled(t, "Links")); });
    t.keys("b");  // and Back returns
    expectWindow("Links");
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

TEST_F(HelpLinks, ADoubleClickFollowsACrossReferenceAndAClickOnlySelectsIt) {
    t.click(makeDisks.x + 3, makeDisks.y);
    expectWindow("Links");
    expectSelected(0);
    t.doubleClick(drives.x + 1, drives.y);
    expectWindow("Drive letters");
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// The pop-up: the definition's title and text as written (markup and all),
// below the menu bar.
void expectPopup(kit::ScriptedTerminal& t, bool open) {
    const auto popup = windowTitled(t, "Image index");
    if (!open) {
        EXPECT_FALSE(popup) << screenDump(t);
        EXPECT_TRUE(windowTitled(t, "Links")) << "the help window stays" << screenDump(t);
        return;
    }
    ASSERT_TRUE(popup) << screenDump(t);
    EXPECT_EQ(popup->top, 2) << "just below the menu bar";
    EXPECT_EQ(popup->width(), 45);
    EXPECT_NE(t.line(popup->top + 1).find("The file that names"), std::string::npos) << screenDump(t);
    EXPECT_NE(t.line(popup->top + 2).find("the boot [.xdisk images]<Images>."), std::string::npos);
}

TEST_F(HelpLinks, ADefinitionOpenedByEnterStaysUntilTheNextKey) {
    t.key(keys::TAB);
    t.key(keys::TAB);
    t.key(keys::ENTER);
    t.then([this] { expectPopup(t, true); });
    t.wait(3000);  // nothing closes it but a key
    t.then([this] { expectPopup(t, true); });
    t.keys("n");   // taken by the pop-up: Next is disabled anyway, and nothing else happens
    t.then([this] { expectPopup(t, false); });
    expectSelected(1);
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

TEST_F(HelpLinks, ADefinitionOpenedByTheMouseClosesAtTheRelease) {
    t.press(imageIndex.x, imageIndex.y);
    t.then([this] { expectPopup(t, true); });
    t.drag(imageIndex.x + 1, imageIndex.y);
    t.then([this] { expectPopup(t, true); });
    t.release(imageIndex.x + 1, imageIndex.y);
    t.then([this] { expectPopup(t, false); });
    expectSelected(1);
    // A double click opens it too.
    t.doubleClick(imageIndex.x + 2, imageIndex.y);
    t.then([this] { expectPopup(t, false); });
    expectWindow("Links");
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// Opened from the keyboard, a click anywhere closes it as well.
TEST_F(HelpLinks, ADefinitionOpenedByEnterClosesAtAClickAnywhere) {
    t.key(keys::SHIFT_TAB);
    t.key(keys::SHIFT_TAB);
    t.key(keys::ENTER);
    t.then([this] { expectPopup(t, true); });
    t.click(2, 22);  // on the desktop, outside every window
    t.then([this] { expectPopup(t, false); });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// A terminal that reports no release: the next event closes it.
TEST_F(HelpLinks, ADefinitionOpenedByTheMouseWithoutAReleaseClosesAtTheNextKey) {
    t.press(imageIndex.x, imageIndex.y);
    t.then([this] { expectPopup(t, true); });
    t.key(keys::DOWN);
    t.then([this] { expectPopup(t, false); });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

// Without links Tab moves the focus as in any dialog: from the text to Close
// (Back and Prev are disabled), on to Next, and round to the text.
TEST(HelpWithoutLinks, TabMovesTheFocusBetweenTheTextAndTheButtons) {
    ProgramRun run;
    openAppHelp(run, {{"Tolvane Disk Utility", "Plain", {"No links here."}, "", "Other"},
                      {"Other", "The other", {"Other text."}, "", ""}});
    auto& t = run.term;
    t.key(keys::TAB);
    t.key(keys::TAB);
    t.key(keys::ENTER);  // on Next
    t.then([&] { EXPECT_TRUE(windowTitled(t, "The other")) << screenDump(t); });
    t.key(keys::TAB);
    t.key(keys::ENTER);  // on Close
    t.then([&] {
        EXPECT_FALSE(t.contains("The other")) << screenDump(t);
        EXPECT_FALSE(windowTitled(t, "Plain"));
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace

namespace {

// A link below the lines in view: Tab brings its line into view, Shift+Tab
// back to one above brings that line back.
TEST(HelpLinksOutOfView, TabScrollsTheSelectedLinkIntoView) {
    ProgramRun run;
    std::vector<std::string> text;
    for (int i = 1; i <= 40; ++i) text.push_back("Line " + std::to_string(i));
    text[1] = "Line 2 [..top link]<Target>";
    text[29] = "Line 30 [..low link]<Target>";
    openAppHelp(run, {{"Tolvane Disk Utility", "Long", text, "", ""}, {"Target", "Target", {"x"}, "", ""}});
    auto& t = run.term;
    // 15 lines in view from line 2 of the screen; the text from column 19.
    auto firstShown = [&] { return t.line(2).substr(19, 7); };
    t.key(keys::TAB);
    t.then([&] { EXPECT_EQ(firstShown(), "Line 1 ") << screenDump(t); });
    t.key(keys::TAB);
    t.then([&] {
        EXPECT_EQ(firstShown(), "Line 16") << "line 30 at the bottom" << screenDump(t);
        EXPECT_EQ(t.attrAt(19 + 8, 16), helpSelected);
    });
    t.key(keys::SHIFT_TAB);
    t.then([&] {
        EXPECT_EQ(firstShown(), "Line 2 ") << screenDump(t);
        EXPECT_EQ(t.attrAt(19 + 7, 2), helpSelected);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace

namespace {

// A link without text cannot be seen or clicked: Tab passes over it. Enter
// with no link selected does nothing (help has no default button).
TEST(HelpLinksEmpty, TabPassesOverALinkWithoutTextAndEnterAloneDoesNothing) {
    ProgramRun run;
    openAppHelp(run, {{"Tolvane Disk Utility", "Empty links", {"A [..]<Target> B [..bee]<Target> C"}, "", ""},
                      {"Target", "Target topic", {"x"}, "", ""}});
    auto& t = run.term;
    t.key(keys::ENTER);
    t.then([&] {
        ASSERT_TRUE(windowTitled(t, "Empty links")) << screenDump(t);
        // "A  B bee C" from column 19, line 9: the link is columns 24-26.
        EXPECT_EQ(t.line(9).substr(19, 10), "A  B bee C");
        EXPECT_EQ(t.attrAt(24, 9), helpLink);
    });
    t.key(keys::TAB);
    t.then([&] { EXPECT_EQ(t.attrAt(24, 9), helpSelected) << screenDump(t); });
    t.key(keys::TAB);
    t.then([&] {
        EXPECT_EQ(t.attrAt(24, 9), helpSelected) << "the only link there is to see";
        EXPECT_EQ(t.attrAt(21, 9), helpText);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace

namespace {

// A link or a Next whose topic is not in the file would close help and show
// nothing, leaving names in the history: the window stays as it is instead.
TEST(HelpLinksBroken, ALinkOrNextToAMissingTopicLeavesTheWindowAsItIs) {
    ProgramRun run;
    openAppHelp(run, {{"Tolvane Disk Utility", "Broken", {"Go [..nowhere]<Nowhere>."}, "", "Missing"},
                      {"Other", "Other topic", {"x"}, "", ""}});
    auto& t = run.term;
    std::string shown;
    t.key(keys::TAB);
    t.then([&] { shown = t.text(); });
    t.key(keys::ENTER);
    t.keys("n");
    t.then([&] {
        EXPECT_EQ(t.text(), shown) << screenDump(t);
        EXPECT_EQ(kit::helpState().history.size(), 1u);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace
