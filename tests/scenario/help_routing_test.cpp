// Which help F1 shows in each place of the program, with the whole program on
// the scripted terminal and a help file beside it; and a run without one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario/help_script.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

constexpr const char* appTopic = "Tolvane Disk Utility";
constexpr const char* aboutTitle = " About Tolvane Utility ";

struct RouteCase {
    std::string name;
    std::vector<std::string> topics;               // the help file's topics
    std::function<void(kit::ScriptedTerminal&)> reach;
    std::string shows;                             // topic name, or "About"
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

void mainScreen(kit::ScriptedTerminal& t) { toMainScreen(t); }
void fileMenuSecond(kit::ScriptedTerminal& t) {
    toMainScreen(t);
    t.key(keys::ALT_F);
    t.key(keys::DOWN);
}
void driversMenuThird(kit::ScriptedTerminal& t) {
    toMainScreen(t);
    t.key(keys::ALT_D);
    t.key(keys::DOWN);
    t.key(keys::DOWN);
}
void menuBarFocused(kit::ScriptedTerminal& t) {
    toMainScreen(t);
    t.key(keys::F10);
}
void helpMenuOpen(kit::ScriptedTerminal& t) {
    toMainScreen(t);
    t.key(keys::ALT_H);
}
void introDialog(kit::ScriptedTerminal&) {}  // start-up shows it, OK focused
void drivesDialog(kit::ScriptedTerminal& t) { acceptIntro(t); }  // the floppy field focused
void exitQuestion(kit::ScriptedTerminal& t) {
    toMainScreen(t);
    t.key(keys::ALT_X);
}
void exitQuestionNo(kit::ScriptedTerminal& t) {
    exitQuestion(t);
    t.key(keys::TAB);
}
// Drive Q is no drive: the version file cannot be opened, an error box says so.
void errorBox(kit::ScriptedTerminal& t) { startToQuestions(t, "A", "Q"); }

const std::vector<RouteCase> routeCases{
    {"ApplicationWindow", {"ID_MAKEDISKS", appTopic}, mainScreen, appTopic},
    {"FileMenuSelection", {appTopic, "ID_MAKEDISKS", "ID_FIPS"}, fileMenuSecond, "ID_FIPS"},
    {"DriversMenuSelection", {appTopic, "ID_SCSI", "ID_CDROM"}, driversMenuThird, "ID_CDROM"},
    {"MenuBarFocused", {appTopic, "ID_ABOUT"}, menuBarFocused, "About"},
    {"HelpMenuOpen", {appTopic, "ID_ABOUT"}, helpMenuOpen, "About"},
    {"DialogControl", {"DIALOG", "SelectDrives", "ID_FLOPPYLETTER"}, drivesDialog, "ID_FLOPPYLETTER"},
    {"DialogWithoutControlTopic", {"DIALOG", "SelectDrives", "ID_CDROMLETTER"}, drivesDialog, "SelectDrives"},
    {"DialogClass", {"MESSAGEBOX", "DIALOG"}, drivesDialog, "DIALOG"},
    {"IntroductionButton", {"MakeDisksDlg", "ID_OK"}, introDialog, "ID_OK"},
    {"IntroductionDialog", {"MakeDisksDlg", "ID_CANCEL"}, introDialog, "MakeDisksDlg"},
    {"QuestionFirstButton", {"MESSAGEBOX", "MsgBox", "ID_OK"}, exitQuestion, "ID_OK"},
    {"QuestionSecondButton", {"MsgBox", "ID_OK", "ID_CANCEL"}, exitQuestionNo, "ID_CANCEL"},
    {"MessageBoxTable", {"MESSAGEBOX", "MsgBox", "DIALOG"}, exitQuestion, "MsgBox"},
    {"MessageBoxClass", {"DIALOG", "ERRORBOX", "MESSAGEBOX"}, exitQuestion, "MESSAGEBOX"},
    {"ErrorBoxClass", {"DIALOG", "MESSAGEBOX", "ERRORBOX"}, errorBox, "ERRORBOX"},
};

class HelpRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(HelpRouting, F1ShowsTheTopicOfThePlace) {
    const RouteCase& c = GetParam();
    ProgramRun run;
    std::vector<HelpTopicText> topics;
    for (const std::string& name : c.topics) topics.push_back(plainTopic(name));
    writeHelpFile(run, topics);
    auto& t = run.term;
    c.reach(t);
    t.key(keys::F1);
    t.then([&] {
        if (c.shows == "About") {
            EXPECT_TRUE(t.contains(aboutTitle)) << screenDump(t);
            EXPECT_FALSE(t.contains("Help on")) << screenDump(t);
            return;
        }
        const auto box = windowTitled(t, "Help on " + c.shows);
        ASSERT_TRUE(box) << screenDump(t);
        EXPECT_TRUE(t.contains("About " + c.shows + ".")) << screenDump(t);
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, HelpRouting, ::testing::ValuesIn(routeCases), ByName{});

// The help file has topics, but none for the application window.
TEST(HelpRouting, ApplicationWindowWithoutItsTopicShowsNothing) {
    ProgramRun run;
    writeHelpFile(run, {plainTopic("ID_MAKEDISKS"), plainTopic("DIALOG")});
    auto& t = run.term;
    toMainScreen(t);
    std::string before;
    t.then([&] { before = t.text(); });
    t.key(keys::F1);
    t.then([&] { EXPECT_EQ(t.text(), before) << screenDump(t); });
    run.run();
}

// No help file at all: nothing is shown or reported anywhere, and the status
// bar still offers F1=Help.
TEST(HelpRouting, WithoutAHelpFileNothingIsShownOrReported) {
    ProgramRun run;
    auto& t = run.term;
    std::string before;
    t.then([&] { before = t.text(); });
    t.key(keys::F1);  // in the introduction dialog
    t.then([&] { EXPECT_EQ(t.text(), before) << screenDump(t); });
    toMainScreen(t);
    t.then([&] { before = t.text(); });
    t.key(keys::F1);
    t.key(keys::ALT_F);
    t.key(keys::F1);
    t.key(keys::ESC);
    t.then([&] {
        EXPECT_EQ(t.text(), before) << screenDump(t);
        EXPECT_TRUE(statusShows(t, "F1=Help"));
    });
    run.run();
    EXPECT_EQ(t.pendingSteps(), 0u);
}

}  // namespace
