#pragma once
// The real program in a pseudo-terminal: its own copy in a fresh temporary
// folder (so no configuration or help file from elsewhere is found), that
// folder as HOME and working directory, and an empty folder as drive D.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/temp_dir.h"
#include "support/pty/pty_harness.h"

namespace termtest {

namespace fs = std::filesystem;

// Generous: sanitizer builds start slowly on a busy machine.
inline constexpr int startMs = 20000;
inline constexpr int stepMs = 10000;

inline const std::string userScreenLine = "user screen before the start";

using testfixture::TempDir;

struct RunSettings {
    int columns = 80;   // terminal sizes: columns before rows, as terminals say them
    int rows = 25;
    std::vector<std::string> extraEnv;
    std::string shellPrefix = "";   // shell commands run before the program replaces the shell
    std::string lang = "C.UTF-8";
    // Files put beside the program's copy before it starts (a configuration
    // file, the help files): name, contents. Not used with program, whose
    // folder is its own.
    std::vector<std::pair<std::string, std::string>> files = {};
    // Run this program where it lies (an installed one, with the files
    // beside it) instead of a fresh copy of the built one.
    std::string program = {};
};

// What the child inherits from the test run besides what the test sets.
inline void passThrough(std::vector<std::string>& env, const char* name) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
}

// A fresh copy of a built program, executable by its owner. A copy that
// fails stops the test here with its reason, not later as a program that
// cannot be started.
inline void copyProgram(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

class ProgramRun {
public:
    explicit ProgramRun(const RunSettings& settings = {}) {
        fs::path program = settings.program;
        fs::create_directory(dir_.path() / "cd");
        if (program.empty()) {
            program = dir_.path() / "tolvane-disk-utility";
            copyProgram(TOLVANE_BINARY, program);
            for (const auto& [name, contents] : settings.files) {
                std::ofstream out(dir_.path() / name, std::ios::binary);
                out << contents;
            }
        }
        ptytest::PtyOptions o;
        // A shell writes a line on the user's screen first, then becomes the
        // program: that line must be there again when the program has ended.
        // No core files from the tests that end it by a signal.
        o.argv = {"/bin/sh", "-c", "ulimit -c 0 2>/dev/null; " + settings.shellPrefix + "printf '%s\\n' \"$1\"; exec \"$0\"", program.string(),
                  userScreenLine};
        o.env = {"TERM=xterm-256color", "LANG=" + settings.lang, "PATH=/usr/bin:/bin",
                 "HOME=" + dir_.path().string(), "DOS_DRIVE_D=" + (dir_.path() / "cd").string()};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TZ"}) passThrough(o.env, name);
        o.env.insert(o.env.end(), settings.extraEnv.begin(), settings.extraEnv.end());
        o.cwd = dir_.path().string();
        o.columns = settings.columns;
        o.rows = settings.rows;
        session_ = std::make_unique<ptytest::PtySession>(std::move(o));
    }

    ptytest::PtySession& pty() { return *session_; }
    const fs::path& dir() const { return dir_.path(); }

    // The screen as text, for failure messages.
    std::string dump() const { return "\n----- screen -----\n" + session_->screenText() + "\n------------------"; }

    // Where a dialog with this title is shown in full: its frame from the
    // title line down to the bottom line. Rows arrive top to bottom, so a
    // bottom line in place means everything above it is there too.
    struct DialogBox {
        int left = -1, top = -1, right = -1, bottom = -1;
        bool operator==(const DialogBox&) const = default;
    };
    std::optional<DialogBox> completeDialog(std::string_view title) const {
        auto& p = *session_;
        const auto [tx, ty] = p.find(title);
        if (tx < 0) return std::nullopt;
        DialogBox box;
        box.top = ty;
        for (int x = tx; x >= 0 && box.left < 0; --x)
            if (p.cell(x, ty).text == "\u2554") box.left = x;
        for (int x = tx; x < p.columns() && box.right < 0; ++x)
            if (p.cell(x, ty).text == "\u2557") box.right = x;
        if (box.left < 0) return std::nullopt;
        // On a small terminal the dialog may go past the right or the bottom
        // edge: then its side line reaching the last row is its end.
        for (int y = ty + 1; y < p.rows(); ++y) {
            const bool rightEnd = box.right < 0 || p.cell(box.right, y).text == "\u255D";
            if (p.cell(box.left, y).text == "\u255A" && rightEnd) {
                box.bottom = y;
                return box;
            }
        }
        if (p.cell(box.left, p.rows() - 1).text == "\u2551") {
            box.bottom = p.rows();
            return box;
        }
        return std::nullopt;
    }

    // The application window alone, drawn in full: every desktop row is the
    // frame and the light shade.
    bool mainScreenComplete() const {
        auto& p = *session_;
        const int w = p.columns();
        for (int y = 2; y + 1 < p.rows(); ++y) {
            for (int x = 1; x + 1 < w; ++x)
                if (p.cell(x, y).text != "\u2591") return false;
        }
        return p.row(p.rows() - 1).find("F1=Help") != std::string::npos;
    }

    // Waits for the first frame, then closes the information dialogs that
    // start-up shows (the Make Disks introduction and the partition notice),
    // if there are any, with Esc. True on the complete main screen.
    bool reachMainScreen() {
        auto& p = pty();
        constexpr std::string_view title = "Tolvane Information";
        if (!p.waitForText("F1=Help", startMs)) return false;
        bool sawDialog = false;
        for (int round = 0; round < 4; ++round) {
            std::optional<DialogBox> box;
            if (!p.waitFor([&] { return (box = completeDialog(title)) || mainScreenComplete(); }, stepMs))
                return false;
            if (!box && !sawDialog) {
                // Start-up runs Make Disks by itself: its dialog follows the first frame.
                if (!p.waitFor([&] { return (box = completeDialog(title)).has_value(); }, 3000)) return true;
            }
            if (!box) return true;
            sawDialog = true;
            p.send(ptytest::xterm::esc);
            if (!p.waitFor([&] { return completeDialog(title) != box; }, stepMs)) return false;
        }
        return false;
    }

    // Exit status 0, the user's screen back, cursor on, modes as before.
    void expectRestoredExit() {
        auto& p = pty();
        ASSERT_TRUE(p.waitForExit(stepMs)) << "the program did not end" << dump();
        const int st = p.waitStatus();
        ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        EXPECT_EQ(WEXITSTATUS(st), 0);
        expectTerminalRestored();
    }

    void expectTerminalRestored() {
        auto& p = pty();
        EXPECT_FALSE(p.altScreen()) << "still on the alternate screen" << dump();
        EXPECT_TRUE(p.cursorVisible());
        EXPECT_EQ(p.mouseMode(), 0) << "mouse reports still on";
        EXPECT_TRUE(p.contains(userScreenLine)) << "the user's screen is not back" << dump();
        EXPECT_FALSE(p.contains("F1=Help")) << dump();
        EXPECT_TRUE(ptytest::sameModes(p.modesAtStart(), p.modesNow()))
            << "before: " << ptytest::describeModes(p.modesAtStart())
            << "\nafter:  " << ptytest::describeModes(p.modesNow());
    }

private:
    TempDir dir_;
    std::unique_ptr<ptytest::PtySession> session_;
};

// Alt+X, and once the question is shown, the answer given.
inline void exitWithAnswer(ProgramRun& run, std::string_view answer) {
    auto& p = run.pty();
    p.send(ptytest::xterm::alt('x'));
    ASSERT_TRUE(p.waitForText("Exit Tolvane Disk Utility?", stepMs)) << run.dump();
    p.send(answer);
}

// The File menu opened, then "DOS" chosen by the mouse ("Run Defrag" has the
// same hot key).
inline void chooseDosByMouse(ProgramRun& run) {
    auto& p = run.pty();
    p.send(ptytest::xterm::alt('f'));
    ASSERT_TRUE(p.waitForText("Make Disks, Run Fips or Defrag. Go to DOS", stepMs)) << run.dump();
    const auto [x, y] = p.find(" DOS ");
    ASSERT_GE(x, 0) << run.dump();
    p.click(x + 2, y);
}

}  // namespace termtest
