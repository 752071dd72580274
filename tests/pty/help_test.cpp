// F1 in the real program with the help file that the build puts beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "pty/program_run.h"

namespace termtest {
namespace {

// The title of a topic in the help source: the line after its name line and
// its header lines, comments skipped.
std::string topicTitle(const fs::path& source, const std::string& name) {
    std::ifstream in(source);
    bool inTopic = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(';')) continue;
        if (!inTopic) {
            inTopic = line.starts_with("<" + name + ">");
            continue;
        }
        if (line.starts_with('[')) continue;
        return line;
    }
    return {};
}

// Every row but the clock at the end of the status bar.
std::string screenWithoutClock(const ptytest::PtySession& p) {
    std::string s;
    for (int y = 0; y < p.rows(); ++y) {
        std::string row = p.row(y);
        if (y == p.rows() - 1) row = row.substr(0, std::min<std::size_t>(row.size(), 40));
        s += row + "\n";
    }
    return s;
}

TEST(HelpInTheTerminal, F1ShowsTheApplicationTopicAndEscGivesTheScreenBack) {
    const fs::path build = TOLVANE_BUILD_DIR;
    const std::string title = topicTitle(fs::path(TOLVANE_SOURCE_DIR) / "help" / "tolvane.txt", "Tolvane Disk Utility");
    ASSERT_FALSE(title.empty()) << "the help text has no application topic";
    RunSettings settings;
    for (const char* name : {"Tolvane Disk Utility.hlp", "Tolvane Disk Utility.TXT"}) {
        const std::optional<std::string> contents = testfixture::readFile(build / name);
        ASSERT_TRUE(contents) << "the build left no " << name << " beside the program";
        settings.files.emplace_back(name, *contents);
    }
    ProgramRun run(settings);
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    // The application window, active again after the start-up dialogs, has a
    // double frame: its bottom left corner comes last.
    auto mainScreenActive = [&] {
        return run.mainScreenComplete() && p.cell(0, p.rows() - 1).text == "\u255A" && !p.contains("Close");
    };
    ASSERT_TRUE(p.waitFor(mainScreenActive, stepMs)) << run.dump();
    const std::string before = screenWithoutClock(p);

    p.send(ptytest::xterm::f1);
    // The help window: its title in a double frame below the menu bar, and
    // its buttons.
    auto helpShown = [&] {
        for (int y = 2; y < p.rows(); ++y) {
            const std::string row = p.row(y);
            if (row.find("\u2550 " + title + " \u2550") != std::string::npos)
                return p.find("Close").second > y && p.contains("Next >>");
        }
        return false;
    };
    ASSERT_TRUE(p.waitFor(helpShown, stepMs)) << run.dump();

    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitFor(mainScreenActive, stepMs)) << run.dump();
    EXPECT_EQ(screenWithoutClock(p), before) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

// A resize moves the help window as it moves dialogs: to where one opened at
// the new size stands.
TEST(HelpInTheTerminal, TheHelpWindowFollowsAResizeToWhereOneOpenedThereStands) {
    const fs::path build = TOLVANE_BUILD_DIR;
    const std::string title = topicTitle(fs::path(TOLVANE_SOURCE_DIR) / "help" / "tolvane.txt", "Tolvane Disk Utility");
    RunSettings settings;
    for (const char* name : {"Tolvane Disk Utility.hlp", "Tolvane Disk Utility.TXT"}) {
        const std::optional<std::string> contents = testfixture::readFile(build / name);
        ASSERT_TRUE(contents) << "the build left no " << name << " beside the program";
        settings.files.emplace_back(name, *contents);
    }
    ProgramRun run(settings);
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    auto& p = run.pty();
    const std::string framedTitle = "\u2550 " + title + " \u2550";
    auto helpBox = [&] { return run.completeDialog(framedTitle); };
    auto showHelp = [&] {
        ASSERT_TRUE(p.waitFor([&] { return run.mainScreenComplete() && !p.contains("Close"); }, stepMs)) << run.dump();
        p.send(ptytest::xterm::f1);
        ASSERT_TRUE(p.waitFor([&] { return helpBox().has_value() && p.contains("Next >>"); }, stepMs)) << run.dump();
    };
    ASSERT_NO_FATAL_FAILURE(showHelp());
    const ProgramRun::DialogBox small = *helpBox();

    p.resize(100, 30);
    ASSERT_TRUE(p.waitFor([&] { return p.row(29).find("F1=Help") != std::string::npos && helpBox() && *helpBox() != small; },
                          stepMs))
        << "the help window stayed at " << small.left << "," << small.top << run.dump();
    const ProgramRun::DialogBox followed = *helpBox();
    EXPECT_EQ(followed.right - followed.left, small.right - small.left);
    EXPECT_EQ(followed.left, (100 - (small.right - small.left + 1)) / 2) << run.dump();
    EXPECT_EQ(followed.top, (30 - (small.bottom - small.top + 1)) / 2) << run.dump();

    p.send(ptytest::xterm::esc);
    ASSERT_NO_FATAL_FAILURE(showHelp());
    EXPECT_EQ(*helpBox(), followed) << "one opened at 100x30 stands elsewhere" << run.dump();
    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitFor([&] { return !p.contains("Close"); }, stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
