// The installed program, started through its link in bin, finds the help
// files beside its real executable and ends normally.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "install/installed_tree.h"
#include "pty/program_run.h"

namespace installtest {
namespace {

struct TopicStart {
    std::string title, firstLine;
};

// The title and first text line of a topic in the installed plain-text help.
TopicStart topicStart(const fs::path& helpText, const std::string& name) {
    std::ifstream in(helpText);
    TopicStart start;
    bool inTopic = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(';')) continue;
        if (!inTopic) {
            inTopic = line == "<" + name + ">";
            continue;
        }
        if (line.starts_with('[')) continue;
        if (start.title.empty()) {
            start.title = line;
            continue;
        }
        start.firstLine = line;
        break;
    }
    return start;
}

TEST(InstalledProgram, StartsThroughItsLinkShowsItsHelpAndEndsWithStatusZero) {
    const fs::path libDir = installRoot / "usr/lib/tolvane-disk-utility";
    const TopicStart topic = topicStart(libDir / "Tolvane Disk Utility.TXT", "Tolvane Disk Utility");
    ASSERT_FALSE(topic.firstLine.empty()) << "no application topic in the installed help";

    termtest::RunSettings settings;
    settings.program = (installRoot / "usr/bin/tolvane-disk-utility").string();
    termtest::ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();

    p.send(ptytest::xterm::f1);
    ASSERT_TRUE(p.waitForText(topic.firstLine, termtest::stepMs)) << "no help shown" << run.dump();
    // The help window's title line, besides the application's own on row 0.
    bool titled = false;
    for (int y = 1; y < p.rows() && !titled; ++y) titled = p.row(y).find(topic.title) != std::string::npos;
    EXPECT_TRUE(titled) << run.dump();

    p.send(ptytest::xterm::esc);
    ASSERT_TRUE(p.waitForNoText(topic.firstLine, termtest::stepMs)) << run.dump();
    ASSERT_NO_FATAL_FAILURE(termtest::exitWithAnswer(run, ptytest::xterm::enter));
    run.expectRestoredExit();
}

}  // namespace
}  // namespace installtest
