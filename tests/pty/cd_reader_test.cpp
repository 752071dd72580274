// The program while its CD image reader parses an image whose Rock Ridge
// continuation area points back at itself, a parse that never ends: the
// screen lives on, Alt+F4, SIGTERM, SIGHUP and SIGINT end the program within a
// second with the terminal as it was and the reader gone, and left alone
// the program answers with the box of a CD it cannot read.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fixture/iso_image.h"
#include "fixture/temp_dir.h"
#include "pty/make_disks_run.h"
#include "support/pty/pty_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace ptytest;
using namespace makedisks;

// Longer than the reader's five seconds of silence, with room for a slow
// machine.
constexpr int answerMs = 20000;
constexpr int endMs = 1000;

struct LoopedCd {
    testfixture::TempDir dir;
    std::string iso;
    bool made = false;
    LoopedCd() {
        dir.write("cd/images/version", "1.00\r\n");
        dir.write("cd/images/1.00/image.idx", "# index\r\n0001; None; None; Acme CD\r\n");
        iso = dir.file("looped.iso");
        std::string why;
        made = testfixture::makeIso(dir.file("cd"), iso, testfixture::IsoNames::rockRidge, why) &&
               testfixture::loopIsoContinuation(iso, "IMAGES");
    }
};

// Any process (the program or its reader, which shares its environment)
// that still has this drive.
bool processWithDrive(const std::string& setting) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto environ = testfixture::readFile(entry.path() / "environ");
        if (environ && environ->find(setting) != std::string::npos) return true;
    }
    return false;
}

// The program started on the looped CD, waiting on its reader.
class ParsingForEver {
public:
    explicit ParsingForEver(const LoopedCd& cd) : setting_("DOS_DRIVE_D=" + cd.iso) {
        PtyOptions o;
        o.argv = {TOLVANE_BINARY};
        o.env = baseEnvironment(cd.dir.path());
        o.env.push_back(setting_);
        o.cwd = cd.dir.path().string();
        pty_ = std::make_unique<PtySession>(std::move(o));
    }
    PtySession& pty() { return *pty_; }
    const std::string& setting() const { return setting_; }
    void startParse() {
        ASSERT_TRUE(pty_->started());
        ASSERT_TRUE(pty_->waitForText("Welcome to the Tolvane", stepMs)) << pty_->screenText();
        step(*pty_, xterm::enter, "Select Your Drives");
        step(*pty_, "a\td\r", "Parsing Image file");
    }

private:
    std::string setting_;
    std::unique_ptr<PtySession> pty_;
};

TEST(LoopingCdImage, TheScreenLivesAndTheDamagedCdBoxComes) {
    LoopedCd cd;
    ASSERT_TRUE(cd.made);
    ParsingForEver run(cd);
    run.startParse();
    PtySession& pty = run.pty();
    // The clock goes on: the status bar is drawn anew while the reader works.
    pty.clearOutput();
    ASSERT_TRUE(pty.waitFor([&] { return !pty.output().empty(); }, 3000)) << "nothing drawn while parsing";
    EXPECT_TRUE(pty.contains("Parsing Image file")) << pty.screenText();
    // A resize is followed meanwhile.
    pty.resize(100, 30);
    EXPECT_TRUE(pty.waitFor([&] { return pty.row(0).find("Tolvane") != std::string::npos && pty.columns() == 100; },
                            3000));
    // The box of a version file that cannot be read, then of the index.
    ASSERT_TRUE(pty.waitForText("Can not open", answerMs)) << pty.screenText();
    EXPECT_TRUE(pty.contains("d:\\images\\version")) << pty.screenText();
    step(pty, xterm::enter, "Couldn't parse file");
    pty.send(xterm::enter);
    ASSERT_TRUE(pty.waitForNoText("Couldn't parse file", stepMs)) << pty.screenText();
    pty.send(xterm::altF4);
    ASSERT_TRUE(pty.waitForExit(stepMs));
    EXPECT_EQ(WEXITSTATUS(pty.waitStatus()), 0);
}

struct WayOut {
    const char* name;
    std::function<void(PtySession&)> take;
};

void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

class WaysOutOfTheParse : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOutOfTheParse, EndTheProgramAndItsReaderWithinASecond) {
    LoopedCd cd;
    ASSERT_TRUE(cd.made);
    ParsingForEver run(cd);
    run.startParse();
    PtySession& pty = run.pty();
    ASSERT_TRUE(processWithDrive(run.setting()));
    const auto start = std::chrono::steady_clock::now();
    GetParam().take(pty);
    ASSERT_TRUE(pty.waitForExit(endMs)) << "still running\n" << pty.screenText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(endMs));
    EXPECT_TRUE(sameModes(pty.modesAtStart(), pty.modesNow()))
        << "before: " << describeModes(pty.modesAtStart()) << "\nafter:  " << describeModes(pty.modesNow());
    EXPECT_FALSE(pty.altScreen()) << "the program's screen stays";
    // Its reader dies with it (the kernel ends it with its parent).
    EXPECT_TRUE(pty.waitFor([&] { return !processWithDrive(run.setting()); }, endMs)) << "the reader stays";
}

INSTANTIATE_TEST_SUITE_P(Table, WaysOutOfTheParse,
                         ::testing::Values(WayOut{"AltF4", [](PtySession& p) { p.send(xterm::altF4); }},
                                           WayOut{"Sigterm", [](PtySession& p) { p.signal(SIGTERM); }},
                                           WayOut{"Sighup", [](PtySession& p) { p.signal(SIGHUP); }},
                                           WayOut{"Sigint", [](PtySession& p) { p.signal(SIGINT); }}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
