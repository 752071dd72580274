// When the help index is read: LoadHelp only notes the help file, and its
// topics are read at the first help request or the kit's first idle moment,
// whichever comes first. A file gone before then leaves the run without help.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fixture/temp_dir.h"
#include "kit/help/help_state.h"
#include "kit/terminal/keys.h"
#include "kit/kit.h"
#include "kit/runtime.h"
#include "support/kit_session.h"

using testsupport::KitSession;
using testsupport::screenDump;

namespace {

const std::string appName = "Tolvane Disk Utility";

std::string helpText(const std::string& topic) {
    return "; written for a test\n<" + topic + ">\nHelp on " + topic + "\nAbout " + topic + ".\n<end>\n";
}

class HelpLoading : public ::testing::Test {
protected:
    void SetUp() override {
        kit::overrideProgramPath(dir.file("tolvane-disk-utility"));
        session = std::make_unique<KitSession>(term);
        SetAppName(appName.c_str());
        app = MakeWindow(APPLICATION, "Help Loading", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        session.reset();
        kit::overrideProgramPath("");
    }
    void writePlain(const std::string& topic) const { dir.write(appName + ".TXT", helpText(topic)); }
    // The compressed file the build makes from the shipped help text.
    void copyBuiltCompressed() const {
        std::filesystem::copy_file(std::filesystem::path(TOLVANE_BUILD_DIR) / (appName + ".hlp"),
                                   dir.file(appName + ".hlp"));
    }
    void removeHelpFiles() const {
        std::filesystem::remove(dir.file(appName + ".TXT"));
        std::filesystem::remove(dir.file(appName + ".hlp"));
    }
    // One pass of the message loop that waits for input: an idle moment.
    void oneIdlePass() {
        term.wait(10);
        DispatchMessages();
    }
    static bool topicsDue() { return kit::helpState().indexDueFrom.has_value(); }
    static bool indexHolds(const std::string& name) { return kit::helpState().index.find(name) != nullptr; }

    testfixture::TempDir dir;
    kit::ScriptedTerminal term;
    std::unique_ptr<KitSession> session;
    WINDOW app = nullptr;
};

TEST_F(HelpLoading, AHelpRequestBeforeTheFirstIdleMomentFindsItsTopic) {
    writePlain("Tolvane Disk Utility");
    LoadHelp();
    EXPECT_TRUE(topicsDue());
    EXPECT_TRUE(kit::helpState().index.empty()) << "read at start-up already";
    bool shown = false;
    term.then([&] {
        shown = kit::helpState().window != nullptr && term.contains("Help on Tolvane Disk Utility");
        EXPECT_TRUE(shown) << screenDump(term);
    });
    term.key(keys::ESC);
    EXPECT_TRUE(ShowHelpTopic(app, appName.c_str()));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(topicsDue());
}

TEST_F(HelpLoading, TheFirstIdleMomentReadsTheTopicsOnce) {
    writePlain("First");
    LoadHelp();
    EXPECT_FALSE(indexHolds("First"));
    oneIdlePass();
    EXPECT_FALSE(topicsDue());
    EXPECT_TRUE(indexHolds("First"));
    // Read once: a changed file changes nothing until the next LoadHelp.
    writePlain("Second");
    oneIdlePass();
    EXPECT_TRUE(indexHolds("First"));
    EXPECT_FALSE(indexHolds("Second"));
}

TEST_F(HelpLoading, ALaterLoadHelpDiscardsTheEarlierIndex) {
    writePlain("First");
    LoadHelp();
    oneIdlePass();
    ASSERT_TRUE(indexHolds("First"));
    writePlain("Second");
    LoadHelp();
    EXPECT_TRUE(topicsDue());
    EXPECT_FALSE(indexHolds("First"));
    term.key(keys::ESC);
    EXPECT_TRUE(ShowHelpTopic(app, "Second"));
    EXPECT_FALSE(indexHolds("First"));
}

TEST_F(HelpLoading, LoadHelpWhileAHelpWindowIsOpenDoesNothing) {
    writePlain("First");
    LoadHelp();
    term.then([&] {
        writePlain("Second");
        LoadHelp();
        EXPECT_FALSE(topicsDue());
        EXPECT_TRUE(indexHolds("First"));
    });
    term.key(keys::ESC);
    EXPECT_TRUE(ShowHelpTopic(app, "First"));
    EXPECT_TRUE(indexHolds("First"));
}

TEST_F(HelpLoading, NoHelpFileAtStartUpIsNotLookedForAgain) {
    LoadHelp();
    EXPECT_FALSE(topicsDue());
    writePlain("Tolvane Disk Utility");
    oneIdlePass();
    EXPECT_FALSE(ShowHelpTopic(app, appName.c_str()));
    EXPECT_TRUE(kit::helpState().index.empty());
}

// The run had a help file when it started, and it is gone when the topics
// are to be read: the run goes on without help, saying nothing, and does not
// look for the file again.
enum class GoneBefore { TheIdleMoment, TheFirstRequest };
struct GoneCase {
    const char* name;
    bool compressed;
    GoneBefore gone;
};
constexpr GoneCase goneCases[] = {
    {"PlainBeforeIdle", false, GoneBefore::TheIdleMoment},
    {"PlainBeforeRequest", false, GoneBefore::TheFirstRequest},
    {"CompressedBeforeIdle", true, GoneBefore::TheIdleMoment},
    {"CompressedBeforeRequest", true, GoneBefore::TheFirstRequest},
};

class HelpFileGone : public HelpLoading, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(HelpFileGone, LeavesTheIndexEmptyAndSaysNothing) {
    if (GetParam().compressed) copyBuiltCompressed();
    else writePlain("Tolvane Disk Utility");
    LoadHelp();
    ASSERT_TRUE(topicsDue());
    removeHelpFiles();
    if (GetParam().gone == GoneBefore::TheIdleMoment) oneIdlePass();
    const int presents = term.presentCount();
    EXPECT_FALSE(ShowHelpTopic(app, appName.c_str()));
    EXPECT_EQ(term.presentCount(), presents) << "something was shown" << screenDump(term);
    EXPECT_FALSE(topicsDue());
    EXPECT_TRUE(kit::helpState().index.empty());
    // Back again, it is not read again in this run.
    writePlain("Tolvane Disk Utility");
    oneIdlePass();
    EXPECT_FALSE(ShowHelpTopic(app, appName.c_str()));
    EXPECT_TRUE(kit::helpState().index.empty());
    // A box of any kind would have waited for a key the script does not have.
    EXPECT_FALSE(term.scriptExhausted()) << screenDump(term);
}

INSTANTIATE_TEST_SUITE_P(Forms, HelpFileGone, ::testing::ValuesIn(goneCases),
                         [](const ::testing::TestParamInfo<GoneCase>& c) { return std::string(c.param.name); });

}  // namespace
