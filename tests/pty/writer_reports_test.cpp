// Our own writer through the program in a pseudo-terminal: it keeps off the
// screen, the "Writing disk..." notice follows its progress, and the error
// box shows its reason, for each way a write can end.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

// A floppy image file with a file system, loop-mounted on a folder while it
// lives: a target in use. Needs root, mke2fs, losetup and mount with ext2.
class MountedFloppy {
public:
    MountedFloppy(const fs::path& file, const fs::path& at) : at_(at) {
        fs::create_directories(at);
        if (::geteuid() != 0) return;
        {
            std::ofstream blank(file, std::ios::binary);
            blank << std::string(floppyBytes, '\0');
        }
        if (!run("mke2fs -q -F '" + file.string() + "'")) return;
        device_ = output("losetup --find --show '" + file.string() + "'");
        if (device_.empty()) return;
        mounted_ = run("mount -t ext2 '" + device_ + "' '" + at.string() + "'");
    }
    MountedFloppy(const MountedFloppy&) = delete;
    MountedFloppy& operator=(const MountedFloppy&) = delete;
    ~MountedFloppy() {
        if (mounted_) run("umount '" + at_.string() + "'");
        if (!device_.empty()) run("losetup --detach '" + device_ + "'");
    }
    bool mounted() const { return mounted_; }

private:
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    static std::string output(const std::string& command) {
        std::string text;
        if (FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, f)) text += buffer;
            ::pclose(f);
        }
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    fs::path at_;
    std::string device_;
    bool mounted_ = false;
};

struct OutcomeCase {
    const char* name;
    std::optional<std::size_t> bootBytes;  // no value: the image is missing
    std::string floppy;                    // DOS_DRIVE_A; "" for a file in the run's folder
    std::vector<std::string> env;
    bool holdAtWrite;                      // stopped part way so that the progress can be seen
    int signal;                            // sent to the held writer; 0 for none
    bool created;
    std::vector<std::string> reasonParts;  // in the box, in this order
    bool mounted = false;                  // the floppy file is loop-mounted
    bool damagedImage = false;             // the CD's checksum list disagrees with the image
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

const std::vector<OutcomeCase> outcomeCases{
    {"Success", floppyBytes, "", {}, true, 0, true, {}},
    {"ReadBackDiffers", floppyBytes, "", {"RAWRITE_TEST_CORRUPT_READBACK=1000"}, false, 0, false,
     {"verify failed on a:", "first difference at byte 1000", "the file it made was removed"}},
    {"ImageTooLarge", 2 * floppyBytes + 1, "", {}, false, 0, false, {"does not fit a floppy", "2949121 bytes", "the largest floppy holds 2949120"}},
    {"NoFloppyDrive", floppyBytes, "/dev/fd7", {}, false, 0, false, {"cannot open a: (/dev/fd7)", "No such device"}},
    {"ImageMissing", std::nullopt, "", {}, false, 0, false, {"cannot read image", "boot0001.img", "No such file or directory"}},
    {"EndedBySignal", floppyBytes, "", {}, true, SIGTERM, false,
     {"ended by signal TERM", "the file it made was removed"}},
    {"FloppyMounted", floppyBytes, "", {}, false, 0, false,
     {"refusing to write a:", "it is mounted", "on ", "/mounted; unmount it first"}, true},
    {"ImageDamaged", floppyBytes, "", {}, false, 0, false,
     {"does not match checksum list", "the CD is damaged"}, false, true},
};

class WriterOutcome : public ::testing::TestWithParam<OutcomeCase> {};

// Our writer behind a gate, as the CD's writer and beside the program (the
// same bytes, so the program takes it for its own): it starts only once the
// gate file is there, so the notice shown before it stays until the test has
// seen it, however fast the writer then fails. It gives up when the gate's
// folder goes, so no run leaves it behind.
void putGatedWriter(const std::vector<fs::path>& places, const fs::path& gate) {
    const std::string folder = gate.parent_path().string();
    const std::string script = "#!/bin/sh\n"
                               "while [ ! -e '" + gate.string() + "' ]; do\n"
                               "  [ -d '" + folder + "' ] || exit 1\n"
                               "  sleep 0.01\n"
                               "done\n"
                               "exec '" TOLVANE_RAWRITE "' \"$@\"\n";
    for (const fs::path& at : places) {
        writeFile(at, script);
        fs::permissions(at, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
}

TEST_P(WriterOutcome, ShownInTheNoticeAndTheBoxOnly) {
    const OutcomeCase& c = GetParam();
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path floppy = c.floppy.empty() ? scratch.path() / "floppy.img" : fs::path(c.floppy);
    const fs::path release = scratch.path() / "release";
    std::optional<MountedFloppy> mount;
    if (c.mounted) {
        mount.emplace(floppy, scratch.path() / "mounted");
        if (!mount->mounted()) GTEST_SKIP() << "cannot loop-mount a floppy image here (root, mke2fs, losetup, ext2)";
    }
    RunSettings settings;
    settings.program = folder.program().string();
    settings.extraEnv = c.env;
    settings.extraEnv.push_back("DOS_DRIVE_A=" + floppy.string());
    if (c.holdAtWrite) settings.extraEnv.push_back("RAWRITE_TEST_HOLD=write 1 " + release.string());
    ProgramRun run(settings);
    auto& p = run.pty();
    const std::string image(c.bootBytes.value_or(0), 'b');
    makeCd(run.dir() / "cd", c.bootBytes ? std::optional{image} : std::nullopt);
    if (c.damagedImage)
        std::ofstream(run.dir() / "cd" / "SHA256SUMS") << std::string(64, '0') << "  images/1.00/boot0001.img\n";
    const fs::path gate = scratch.path() / "start";
    putGatedWriter({run.dir() / "cd" / "dos" / "rawrite.exe", folder.path() / "rawrite"}, gate);

    walkToBootQuestion(run);
    std::optional<Area> question;
    ASSERT_TRUE(p.waitFor([&] { return (question = windowWith(p, "Press Yes to create boot disk image")) && p.contains("  No  ") && settled(p); },
                          stepMs))
        << run.dump();
    const Screen before = snapshot(p);
    p.clearOutput();
    p.send("y");
    ASSERT_TRUE(p.waitForText("Writing disk...", stepMs)) << run.dump();
    std::ofstream{gate};

    if (c.holdAtWrite) {
        std::optional<std::pair<std::string, int>> shown;
        ASSERT_TRUE(p.waitFor([&] { return (shown = progressShown(p)) && shown->second > 0; }, stepMs)) << run.dump();
        EXPECT_EQ(shown->first, "Writing");
        // The bar: a full cell for every five percent, light shade for the rest.
        const auto [x, y] = p.find("Writing  ");
        const std::string row = p.row(y);
        EXPECT_NE(row.find("\u2591\u2591"), std::string::npos) << row;
        if (shown->second >= 5) {
            EXPECT_NE(row.find("\u2588"), std::string::npos) << row;
        }
        EXPECT_TRUE(p.contains("     Please wait...")) << "the notice's own lines stay" << run.dump();
        if (c.signal != 0) {
            const auto writers = childrenOf(p.pid());
            ASSERT_EQ(writers.size(), 1u);
            ::kill(writers[0], c.signal);
        } else {
            std::ofstream{release};
        }
    }

    const std::string boxWord = c.created ? "Disk Created Successfully" : "Disk NOT created successfully";
    ASSERT_TRUE(p.waitForText(boxWord, stepMs)) << run.dump();
    std::optional<Area> box;
    ASSERT_TRUE(p.waitFor([&] { return (box = windowWith(p, boxWord)) && p.contains("OK") && settled(p); }, stepMs)) << run.dump();
    const std::string text = boxText(p, *box);
    std::size_t from = 0;
    for (const std::string& part : c.reasonParts) {
        const auto at = text.find(part, from);
        EXPECT_NE(at, std::string::npos) << "'" << part << "' not in: " << text << run.dump();
        if (at != std::string::npos) from = at + part.size();
    }
    // The box stays within the screen.
    EXPECT_LT(box->right - 2, p.columns());
    EXPECT_LE(box->bottom - 1, p.rows() - 1);

    // Nothing else on the screen changed, and nothing of the writer reached the terminal.
    std::vector<Area> areas{*question, *box};
    if (const auto notice = windowWith(p, "Writing disk...")) areas.push_back(*notice);
    else areas.push_back(Area{box->left - 4, box->top - 3, box->right + 4, box->bottom + 3});
    EXPECT_EQ(differencesOutside(before, snapshot(p), areas), "") << run.dump();
    for (const char* writerWords : {"rawrite", "percent", "phase", "Writing:", "Verifying:"})
        EXPECT_EQ(p.output().find(writerWords), std::string::npos) << writerWords;

    if (c.created) {
        std::ifstream in(floppy, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(written == image) << "the floppy does not hold the image";
    } else if (c.floppy.empty() && !c.mounted) {
        EXPECT_FALSE(fs::exists(floppy)) << "the file the writer made stayed";
    }
    finishRun(run);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, WriterOutcome, ::testing::ValuesIn(outcomeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

namespace {

// The terminal grows while our writer is held: the program follows at once,
// with the notice and its progress line centred on the new screen.
TEST(WriterRun, AResizeWhileTheWriterRunsIsFollowed) {
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path release = scratch.path() / "release";
    RunSettings settings;
    settings.program = folder.program().string();
    settings.extraEnv = {"DOS_DRIVE_A=" + (scratch.path() / "floppy.img").string(),
                         "RAWRITE_TEST_HOLD=write 1 " + release.string()};
    ProgramRun run(settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", std::string(floppyBytes, 'b'));
    walkToBootQuestion(run);
    p.send("y");
    ASSERT_TRUE(p.waitFor([&] { return progressShown(p).has_value(); }, stepMs)) << run.dump();
    p.resize(100, 30);
    // The application window's right edge on the new last column, the
    // notice in the middle of the new screen.
    ASSERT_TRUE(p.waitFor(
        [&] {
            const auto notice = windowWith(p, "Writing disk...");
            // Its frame's two sides as far from the middle column, give or take one.
            return notice && p.cell(99, 0).text == "\u2557" && p.cell(0, 29).text == "\u255A" &&
                   std::abs(notice->left + (notice->right - 2) - 99) <= 2 && progressShown(p);
        },
        stepMs))
        << run.dump();
    std::ofstream{release};
    ASSERT_TRUE(p.waitForText("Disk Created Successfully", stepMs)) << run.dump();
    finishRun(run);
}

}  // namespace
