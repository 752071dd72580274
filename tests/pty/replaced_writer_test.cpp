// A writer beside the program that is not the one we built (replaced by a
// script) runs in place of the CD's DOS writer: its exit status alone makes
// no disk, only its end line saying it wrote and verified the floppy; and a
// process it leaves behind holding the report pipe holds neither the
// "Writing disk..." notice nor SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

constexpr const char* verifiedLine = "printf 'end 0 wrote and verified 1474560 bytes to a:\\n' >&3\n";

// The writer's folder: the program with a script as its writer, a DOS
// program as the CD's writer, and the file where the script notes the pid
// of what it leaves behind (killed again when the test ends).
class ReplacedWriter {
public:
    explicit ReplacedWriter(const std::string& body) {
        const fs::path writer = folder.path() / "rawrite";
        writeFile(writer, "#!/bin/sh\n" + body);
        fs::permissions(writer, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        writeFile(dosWriter(), std::string("MZ\x90\0\3\0stand-in", 14));
        settings.program = folder.program().string();
        settings.extraEnv.push_back("DOS_DRIVE_A=" + (scratch.path() / "floppy.img").string());
    }
    ReplacedWriter(const ReplacedWriter&) = delete;
    ReplacedWriter& operator=(const ReplacedWriter&) = delete;
    ~ReplacedWriter() {
        if (const auto pid = testfixture::readFile(holderPidFile()); pid && !pid->empty())
            ::kill(std::stoi(*pid), SIGKILL);
    }
    fs::path dosWriter() const { return scratch.path() / "dos-writer.exe"; }
    fs::path holderPidFile() const { return scratch.path() / "holder.pid"; }

    ProgramFolder folder;
    testfixture::TempDir scratch;
    RunSettings settings;
};

// Leaves a process behind that holds the report descriptor, as a
// background job inherits it.
std::string holderStarted(const ReplacedWriter& w) {
    return "sleep 1000 &\necho $! > '" + w.holderPidFile().string() + "'\n";
}

struct EndCase {
    const char* name;
    std::string body;
    bool created;
    const char* reason;  // under "Disk NOT created successfully"; null: none asked for
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

const std::vector<EndCase> endCases{
    {"ExitsZeroSayingNothing", "exit 0\n", false, "it ended without saying it wrote and verified the floppy"},
    {"EndLineOfAnotherKind", "printf 'end 0 all is well\\n' >&3\nexit 0\n", false, "all is well"},
    {"VerifiedButExitCodeThree", std::string(verifiedLine) + "exit 3\n", false, nullptr},
    {"WroteAndVerified", std::string(verifiedLine) + "exit 0\n", true, nullptr},
    {"LeavesAProcessHoldingThePipe", "@HOLDER@" + std::string(verifiedLine) + "exit 0\n", true, nullptr},
};

class ReplacedWriterEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ReplacedWriterEnd, MakesADiskOnlyWhenItsEndLineSaysSo) {
    const EndCase& c = GetParam();
    std::string body = c.body;
    // The writer's text needs the folder's paths, known only once it is made.
    ReplacedWriter w("");
    if (const auto at = body.find("@HOLDER@"); at != std::string::npos) body.replace(at, 8, holderStarted(w));
    writeFile(w.folder.path() / "rawrite", "#!/bin/sh\n" + body);
    ProgramRun run(w.settings);
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'), w.dosWriter());
    walkToBootQuestion(run);
    const char* box = c.created ? "Disk Created Successfully" : "Disk NOT created successfully";
    answer(run, "y", box);
    if (c.reason) {
        ASSERT_TRUE(run.pty().waitForText(c.reason, stepMs)) << run.dump();
    }
    finishRun(run);
}

INSTANTIATE_TEST_SUITE_P(Ends, ReplacedWriterEnd, ::testing::ValuesIn(endCases),
                         [](const auto& test) { return std::string(test.param.name); });

// SIGTERM while the writer runs ends it; the process it left holding the
// pipe does not keep the program from closing as Alt+F4 does.
TEST(ReplacedWriterHolder, SigtermStillEndsTheProgram) {
    ReplacedWriter w("");
    writeFile(w.folder.path() / "rawrite", "#!/bin/sh\n" + holderStarted(w) +
                                               "printf 'phase write\\npercent 40\\n' >&3\n"
                                               "while :; do sleep 0.01; done\n");
    ProgramRun run(w.settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'), w.dosWriter());
    walkToBootQuestion(run);
    p.send("y");
    ASSERT_TRUE(p.waitFor([&] { return progressShown(p) == std::pair<std::string, int>{"Writing", 40}; }, stepMs))
        << run.dump();
    ASSERT_TRUE(fs::exists(w.holderPidFile()));
    p.signal(SIGTERM);
    ASSERT_TRUE(p.waitForExit(stepMs)) << "the program did not end" << run.dump();
    const int status = p.waitStatus();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    run.expectTerminalRestored();
}

}  // namespace
