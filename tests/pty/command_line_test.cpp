// --help and --version answer on standard output and leave the screen
// alone; any other argument is ignored and the program starts as always.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty/program_run.h"

extern char** environ;

namespace termtest {
namespace {

struct InformationCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* firstLine;
};

void PrintTo(const InformationCase& c, std::ostream* os) { *os << c.name; }

const InformationCase informationCases[] = {
    {"Help", {"--help"}, "Usage: tolvane-disk-utility\n"},
    {"Version", {"--version"}, "tolvane-disk-utility (Tolvane Disk Utility) 1.0\n"},
    {"HelpAfterAnotherArgument", {"floppy", "--help"}, "Usage: tolvane-disk-utility\n"},
    {"TheFirstOfTheTwo", {"--version", "--help"}, "tolvane-disk-utility (Tolvane Disk Utility) 1.0\n"},
};

// Standard output and standard error into files, no terminal at all: what
// it writes and how it ends.
struct Written {
    std::string out, err;
    int status = -1;
};

Written runWithoutTerminal(const std::vector<std::string>& arguments) {
    TempDir dir;
    const std::string out = dir.file("out"), err = dir.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words{TOLVANE_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Written w;
    pid_t pid = 0;
    if (posix_spawn(&pid, TOLVANE_BINARY, &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &w.status, 0);
    posix_spawn_file_actions_destroy(&actions);
    w.out = dir.read("out");
    w.err = dir.read("err");
    return w;
}

class InformationOption : public testing::TestWithParam<InformationCase> {};

TEST_P(InformationOption, GoesToStandardOutputAndEndsWithZero) {
    const Written w = runWithoutTerminal(GetParam().arguments);
    ASSERT_TRUE(WIFEXITED(w.status));
    EXPECT_EQ(WEXITSTATUS(w.status), 0);
    EXPECT_TRUE(w.out.starts_with(GetParam().firstLine)) << w.out;
    EXPECT_EQ(w.err, "");
}

TEST_P(InformationOption, LeavesTheTerminalsScreenAlone) {
    TempDir home;
    ptytest::PtyOptions o;
    o.argv = {TOLVANE_BINARY};
    o.argv.insert(o.argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    o.env = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=" + home.path().string()};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) passThrough(o.env, name);
    ptytest::PtySession p(o);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.waitForExit(startMs));
    ASSERT_TRUE(WIFEXITED(p.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(p.waitStatus()), 0);
    // Text alone, not one control sequence: no screen of ours, no mode changed.
    EXPECT_EQ(p.output().find('\x1b'), std::string::npos) << testing::PrintToString(p.output());
    // The text's last line stands on the screen (a long text scrolls it).
    const std::string text = runWithoutTerminal(GetParam().arguments).out;
    ASSERT_FALSE(text.empty());
    std::string last = text.substr(0, text.size() - 1);  // without its line end
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_TRUE(p.contains(last)) << last << "\n" << p.screenText();
    EXPECT_FALSE(p.altScreen());
    EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()));
}

INSTANTIATE_TEST_SUITE_P(Options, InformationOption, testing::ValuesIn(informationCases),
                         [](const testing::TestParamInfo<InformationCase>& c) { return std::string(c.param.name); });

TEST(OtherArguments, AreIgnored) {
    RunSettings settings;
    // Options of other programs and a text that looks like one of ours.
    settings.shellPrefix = "printf '%s\\n' \"$1\"; exec \"$0\" --helpful -h --verbose -- --help; ";
    ProgramRun run(settings);
    auto& p = run.pty();
    ASSERT_TRUE(run.reachMainScreen()) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

}  // namespace
}  // namespace termtest
