// Keys typed while a floppy is written answer nothing: the result box and
// each insert question wait for a key pressed once they are on the screen.
// Once with our own writer held part way, once with a slow writer that is
// not ours (a script that has the terminal while it runs).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

// Waits for a file to appear, up to the deadline.
bool waitForFile(const fs::path& p, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!fs::exists(p)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int countRuns(const fs::path& log) {
    std::ifstream in(log);
    int runs = 0;
    for (std::string line; std::getline(in, line);) runs += line == "--end--";
    return runs;
}

struct TypedAheadCase {
    const char* name;
    bool ownWriter;
};

void PrintTo(const TypedAheadCase& c, std::ostream* out) { *out << c.name; }

class TypedAhead : public ::testing::TestWithParam<TypedAheadCase> {};

TEST_P(TypedAhead, KeysTypedDuringTheWriteAnswerNoQuestion) {
    const TypedAheadCase& c = GetParam();
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path floppy = scratch.path() / "floppy.img";
    const fs::path started = scratch.path() / "started";
    const fs::path release = scratch.path() / "release";
    const fs::path log = scratch.path() / "writer.log";
    RunSettings settings;
    settings.extraEnv.push_back("DOS_DRIVE_A=" + floppy.string());
    fs::path writer = TOLVANE_RAWRITE;
    if (c.ownWriter) {
        settings.program = folder.program().string();
        settings.extraEnv.push_back("RAWRITE_TEST_HOLD=write 1 " + release.string());
    } else {
        // A slow writer: it logs its arguments, says it runs, waits to be let go.
        writer = scratch.path() / "slow-writer";
        std::ofstream(writer) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << log.string()
                              << "'\nprintf -- '--end--\\n' >> '" << log.string() << "'\n: > '" << started.string()
                              << "'\nwhile [ ! -e '" << release.string() << "' ]; do sleep 0.01; done\n";
    }
    ProgramRun run(settings);
    auto& p = run.pty();
    const std::string boot(floppyBytes, 'b');
    makeCd(run.dir() / "cd", boot, writer);

    walkToBootQuestion(run);
    p.send("y");
    if (c.ownWriter) {
        ASSERT_TRUE(p.waitFor([&] { return progressShown(p).has_value(); }, stepMs)) << run.dump();
    } else {
        ASSERT_TRUE(waitForFile(started, stepMs)) << run.dump();
    }
    // Enter for the result box, Yes for the root floppy, and more of the same.
    p.send("\r\ry\r\ry\ry");
    std::ofstream{release};

    const std::string done = "Disk Created Successfully";
    ASSERT_TRUE(p.waitFor([&] { return p.contains(done) && windowWith(p, done) && settled(p); }, stepMs)) << run.dump();
    // The box is still there for the key that comes now.
    answer(run, ptytest::xterm::enter, "Please insert the 'Tolvane Root' disk");
    EXPECT_TRUE(p.waitFor([&] { return windowWith(p, "Press Yes to create the root disk image") && settled(p); }, stepMs));
    answer(run, "n", "Not creating root disk image");
    answer(run, ptytest::xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    answer(run, "n", "Not creating rescue disk image");
    answer(run, ptytest::xterm::enter, "The Tolvane Desktop Environment requires at least two");
    p.send(ptytest::xterm::enter);
    ASSERT_TRUE(p.waitFor([&] { return run.mainScreenComplete(); }, stepMs)) << run.dump();
    p.send(ptytest::xterm::altF4);
    run.expectRestoredExit();

    // One floppy written, and it holds the boot image the user chose.
    if (c.ownWriter) {
        std::ifstream in(floppy, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(written == boot) << "the floppy does not hold the boot image";
    } else {
        EXPECT_EQ(countRuns(log), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, TypedAhead,
                         ::testing::Values(TypedAheadCase{"OwnWriterHeld", true}, TypedAheadCase{"SlowScript", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
