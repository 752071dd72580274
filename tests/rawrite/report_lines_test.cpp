// The real writer's report lines, read back by the program's own parser:
// every line it sends on a write, a failure and an end by a signal is a line
// of the channel, in the order that the program relies on.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "platform/report_channel.h"

namespace rawrite_test {
namespace {

namespace report = platform::report;
using report::Kind;
using report::Phase;

struct Reported {
    ChildResult result;
    std::vector<std::string> lines;
};

// The writer with its report on descriptor 3; script, when given, runs it
// in the background as "$@" instead, its pid in $pid.
Reported runWriter(const testfixture::TempDir& dir, const std::string& image,
                   std::map<std::string, std::string> env = {}, const std::string& script = {}) {
    ChildRun run;
    const std::string command = script.empty() ? "exec \"$0\" \"$@\" 3>\"$REPORTS\"" : script;
    run.args = {"/bin/sh", "-c", command, TOLVANE_RAWRITE, "-f", image, "-d", "A:", "-n"};
    env["DOS_DRIVE_A"] = dir.file("a.img");
    env["REPORTS"] = dir.file("reports");
    env["TOLVANE_REPORT_FD"] = "3";
    run.env = env;
    Reported reported{runChild(run), {}};
    std::istringstream in(dir.read("reports"));
    for (std::string line; std::getline(in, line);) reported.lines.push_back(line);
    return reported;
}

// Every line parses; the phases come in order, each percent within its
// phase rises, and the end comes last and once.
std::vector<report::Line> readBack(const std::vector<std::string>& lines) {
    std::vector<report::Line> read;
    for (const std::string& line : lines) {
        const auto parsed = report::parse(line);
        EXPECT_TRUE(parsed) << "not a report line: " << line;
        if (parsed) read.push_back(*parsed);
    }
    int last = -1;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const report::Line& line = read[i];
        if (line.kind == Kind::phase) last = -1;
        if (line.kind == Kind::percent) {
            EXPECT_GT(line.percent, last) << lines[i];
            last = line.percent;
        }
        if (line.kind == Kind::end) {
            EXPECT_EQ(i + 1, read.size()) << "a line after the end: " << lines[i];
        }
    }
    return read;
}

std::vector<Phase> phasesOf(const std::vector<report::Line>& read) {
    std::vector<Phase> phases;
    for (const auto& line : read)
        if (line.kind == Kind::phase) phases.push_back(line.phase);
    return phases;
}

TEST(WriterReportLines, AWriteReadsBackAsCheckWriteVerifyAndTheSuccess) {
    testfixture::TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 3));
    const Reported run = runWriter(dir, dir.file("image.img"));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const auto read = readBack(run.lines);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(phasesOf(read), (std::vector<Phase>{Phase::check, Phase::write, Phase::verify}));
    EXPECT_TRUE(report::saysWrittenAndVerified(read.back())) << run.lines.back();
    EXPECT_EQ(read.back().text, "wrote and verified 1474560 bytes to A: (" + dir.file("a.img") + ")");
}

TEST(WriterReportLines, AFailureEndsWithItsExitCodeAndReason) {
    testfixture::TempDir dir;
    const Reported run = runWriter(dir, dir.file("missing.img"));
    ASSERT_NE(run.result.exitCode, 0) << run.result.err;
    const auto read = readBack(run.lines);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.back().kind, Kind::end);
    EXPECT_EQ(read.back().code, run.result.exitCode);
    EXPECT_FALSE(read.back().text.empty());
    EXPECT_NE(run.result.err.find(std::string{read.back().text}), std::string::npos) << run.result.err;
    EXPECT_FALSE(report::saysWrittenAndVerified(read.back()));
}

// A real-time signal has no short name: its number alone would read as an
// exit code.
TEST(WriterReportLines, ARealTimeSignalEndsWithItsNameWhereTheCodeWouldStand) {
    testfixture::TempDir dir;
    writeFile(dir.path() / "image.img", patternBytes(floppyBytes, 5));
    const int sig = SIGRTMIN + 2;
    const std::string script = "\"$0\" \"$@\" 3>\"$REPORTS\" 2>\"$ERR\" & pid=$!\n"
                               "until grep -q 'held at write' \"$ERR\"; do sleep 0.01; done\n"
                               "kill -" + std::to_string(sig) + " $pid\nwait $pid";
    const Reported run = runWriter(
        dir, dir.file("image.img"),
        {{"ERR", dir.file("err")}, {"RAWRITE_TEST_HOLD", "write 1 " + dir.file("never")}}, script);
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 128 + sig) << dir.read("err");
    const auto read = readBack(run.lines);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back().kind, Kind::end);
    EXPECT_EQ(read.back().code, -1);
    EXPECT_EQ(read.back().signal, "RTMIN+2");
    EXPECT_EQ(read.back().text, "ended by signal RTMIN+2; the file it made was removed");
}

}  // namespace
}  // namespace rawrite_test
