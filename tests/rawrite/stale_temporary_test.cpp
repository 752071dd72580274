// A writer killed part way (SIGKILL, a power cut) cannot remove its
// temporary file; the next write into that folder does, and only the files
// of writers that no longer run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "child_run.h"
#include "files.h"
#include "fixture/temp_dir.h"
#include "held_writer.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

ChildResult writeInto(const TempDir& dir, const std::string& driveA) {
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", dir.file("cd/RESCUE.IMG"), "-d", "A:", "-n"};
    run.env["DOS_DRIVE_A"] = driveA;
    return runChild(run);
}

TEST(StaleTemporary, AKilledWritersFileGoesAtTheNextWrite) {
    TempDir dir;
    writeFile(dir.path() / "cd/ROOTDISK.IMG", patternBytes(floppyBytes, 31));
    writeFile(dir.path() / "cd/RESCUE.IMG", patternBytes(floppyBytes, 32));
    fs::create_directory(dir.path() / "floppies");
    HeldWriter killed(dir, {TOLVANE_RAWRITE, "-f", dir.file("cd/ROOTDISK.IMG"), "-d", "A:", "-n"},
                      {"DOS_DRIVE_A=" + dir.file("floppies")});
    ASSERT_TRUE(killed.held()) << dir.read("held-err");
    const std::string left = ".rootdisk.img." + std::to_string(killed.pid()) + ".0.tmp";
    killed.kill();
    ASSERT_EQ(namesIn(dir.path() / "floppies"), std::set<std::string>{left}) << "nothing was left to remove";

    const ChildResult result = writeInto(dir, dir.file("floppies"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(namesIn(dir.path() / "floppies"), std::set<std::string>{"rescue.img"});
}

// The number of a process that has ended and been reaped.
pid_t endedProcess() {
    pid_t pid = 0;
    char truePath[] = "/bin/true";
    char* argv[] = {truePath, nullptr};
    if (::posix_spawn(&pid, truePath, nullptr, nullptr, argv, nullptr) != 0) return 0;
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Every name here but the ended writer's stays: they are a running
// writer's, or not a writer's at all.
TEST(StaleTemporary, OnlyFilesOfEndedWritersGo) {
    TempDir dir;
    writeFile(dir.path() / "cd/RESCUE.IMG", patternBytes(floppyBytes, 33));
    const pid_t ended = endedProcess();
    ASSERT_GT(ended, 0);
    const std::string endedWriters = ".boot0003.img." + std::to_string(ended) + ".0.tmp";
    const std::string running = ".boot0004.img." + std::to_string(::getpid()) + ".0.tmp";
    // A writer elsewhere (another pid namespace) whose number means nothing
    // here: its lock tells that it runs.
    const std::string locked = ".boot0005.img." + std::to_string(ended) + ".1.tmp";
    const std::set<std::string> others{".notes.tmp", ".x.123.tmp", "boot0006.img." + std::to_string(ended) + ".0.tmp",
                                       ".boot0007.img." + std::to_string(ended) + ".tmp", running, locked};
    for (const auto& name : others) writeFile(dir.path() / "floppies" / name, "KEEP\n");
    writeFile(dir.path() / "floppies" / endedWriters, "PARTIAL\n");
    const int holder = ::open((dir.path() / "floppies" / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // A file target in that folder cleans up as a folder target does.
    const ChildResult result = writeInto(dir, dir.file("floppies/a.img"));
    ::close(holder);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::set<std::string> expected = others;
    expected.insert("a.img");
    EXPECT_EQ(namesIn(dir.path() / "floppies"), expected);
}

}  // namespace
}  // namespace rawrite_test
