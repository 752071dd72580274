#pragma once
// Pieces of the tests that run our own writer through the program in a
// pseudo-terminal: a program folder with the writer beside the program, a
// CD whose dos\rawrite.exe is that writer, the walk to the first insert
// question, and the screen compared outside the windows a write shows.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/temp_dir.h"
#include "support/pty/pty_harness.h"
#include "pty/program_run.h"

namespace writertest {

namespace fs = std::filesystem;
using termtest::stepMs;

inline constexpr std::size_t floppyBytes = 1474560;

// Our writer writes a floppy file under a temporary name beside it and
// renames it at the end: either name is the writer's file.
inline bool writersFileIn(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string found = entry.path().filename().string();
        if (found == name || found.starts_with("." + name + ".")) return true;
    }
    return false;
}

using termtest::copyProgram;

// The program and our writer side by side, as the build tree and the
// installed tree have them.
class ProgramFolder {
public:
    ProgramFolder() {
        copyProgram(TOLVANE_BINARY, program());
        copyProgram(TOLVANE_RAWRITE, dir_.path() / "rawrite");
    }
    fs::path program() const { return dir_.path() / "tolvane-disk-utility"; }
    const fs::path& path() const { return dir_.path(); }

private:
    testfixture::TempDir dir_;
};

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The CD of the run: one index line for no cards and "Acme CD", and the
// writer as dos\rawrite.exe. bootImage: no value leaves the image out.
inline void makeCd(const fs::path& cd, const std::optional<std::string>& bootImage,
                   const fs::path& writer = TOLVANE_RAWRITE) {
    writeFile(cd / "images" / "version", "1.00\n");
    writeFile(cd / "images" / "1.00" / "image.idx", "#\n0001; None; None; Acme CD\n");
    if (bootImage) writeFile(cd / "images" / "1.00" / "boot0001.img", *bootImage);
    writeFile(cd / "images" / "rootdisk.img", std::string(floppyBytes, 'r'));
    writeFile(cd / "images" / "rescue.img", std::string(floppyBytes, 's'));
    fs::create_directories(cd / "dos");
    copyProgram(writer, cd / "dos" / "rawrite.exe");
}

inline void answer(termtest::ProgramRun& run, std::string_view keys, std::string_view next) {
    run.pty().send(keys);
    ASSERT_TRUE(run.pty().waitForText(next, stepMs)) << "waiting for '" << next << "'" << run.dump();
}

// From the start to the boot floppy's question.
inline void walkToBootQuestion(termtest::ProgramRun& run) {
    ASSERT_TRUE(run.pty().waitForText("Welcome to the Tolvane", termtest::startMs)) << run.dump();
    answer(run, ptytest::xterm::enter, "Select Your Drives");
    answer(run, "a\td\r", "Do you have a SCSI card?");
    answer(run, "n", "Do you have an ethernet card?");
    answer(run, "n", "Select CD-Rom Device");
    answer(run, "\t\r", "Please insert the 'Tolvane Boot' disk");
}

// After the boot floppy's box: the other two skipped, the closing notice
// put away, the program ended with Alt+F4.
inline void finishRun(termtest::ProgramRun& run) {
    answer(run, ptytest::xterm::enter, "Please insert the 'Tolvane Root' disk");
    answer(run, "n", "Not creating root disk image");
    answer(run, ptytest::xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    answer(run, "n", "Not creating rescue disk image");
    answer(run, ptytest::xterm::enter, "The Tolvane Desktop Environment requires at least two");
    run.pty().send(ptytest::xterm::enter);
    ASSERT_TRUE(run.pty().waitFor([&] { return run.mainScreenComplete(); }, stepMs)) << run.dump();
    run.pty().send(ptytest::xterm::altF4);
    run.expectRestoredExit();
}

// ---- The screen -------------------------------------------------------------------

// A window is open over the application window and the screen is drawn to
// its end: the frame's lower left corner, drawn last, is the inactive one.
inline bool settled(const ptytest::PtySession& p) { return p.cell(0, p.rows() - 1).text == "\u2514"; }

using Screen = std::vector<std::vector<std::string>>;

inline Screen snapshot(const ptytest::PtySession& p) {
    Screen s(static_cast<std::size_t>(p.rows()));
    for (int y = 0; y < p.rows(); ++y)
        for (int x = 0; x < p.columns(); ++x) s[static_cast<std::size_t>(y)].push_back(p.cell(x, y).text);
    return s;
}

struct Area {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline bool isOneOf(const std::string& cell, std::initializer_list<const char*> glyphs) {
    for (const char* g : glyphs)
        if (cell == g) return true;
    return false;
}

// The framed window around the text at (x, y), with its shadow (two
// columns to the right, one line below).
inline std::optional<Area> windowAround(const Screen& s, int x, int y) {
    const auto at = [&s](int cx, int cy) -> const std::string& { return s[static_cast<std::size_t>(cy)][static_cast<std::size_t>(cx)]; };
    int left = x;
    while (left >= 0 && !isOneOf(at(left, y), {"\u2551", "\u2502"})) --left;
    if (left < 0) return std::nullopt;
    int top = y;
    while (top >= 0 && !isOneOf(at(left, top), {"\u2554", "\u250C"})) --top;
    if (top < 0) return std::nullopt;
    int right = left + 1;
    const int width = static_cast<int>(s[0].size());
    while (right < width && !isOneOf(at(right, top), {"\u2557", "\u2510"})) ++right;
    if (right >= width) return std::nullopt;
    int bottom = top + 1;
    const int height = static_cast<int>(s.size());
    while (bottom < height && !isOneOf(at(right, bottom), {"\u255D", "\u2518"})) ++bottom;
    if (bottom >= height) return std::nullopt;
    return Area{left, top, right + 2, bottom + 1};
}

inline std::optional<Area> windowWith(const ptytest::PtySession& p, std::string_view text) {
    const auto [x, y] = p.find(text);
    if (x < 0) return std::nullopt;
    return windowAround(snapshot(p), x, y);
}

// The cells that differ outside the areas, the clock at the status bar's
// right end left out; "" when there are none.
inline std::string differencesOutside(const Screen& before, const Screen& after, const std::vector<Area>& areas) {
    std::ostringstream out;
    if (before.size() != after.size()) return "the screen changed its size";
    const int rows = static_cast<int>(before.size());
    for (int y = 0; y < rows; ++y) {
        const int columns = static_cast<int>(before[static_cast<std::size_t>(y)].size());
        for (int x = 0; x < columns; ++x) {
            if (y == rows - 1 && x >= columns - 10) continue;
            bool inside = false;
            for (const Area& a : areas) inside = inside || a.holds(x, y);
            if (inside) continue;
            const auto& b = before[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const auto& c = after[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (b != c) out << "(" << x << "," << y << ") '" << b << "' -> '" << c << "'\n";
        }
    }
    return out.str();
}

// The progress shown: the phase word and its percentage, when there is one.
inline std::optional<std::pair<std::string, int>> progressShown(const ptytest::PtySession& p) {
    static const std::regex shown(R"((Writing|Verifying) +(\d+)%)");
    std::smatch m;
    const std::string text = p.screenText();
    if (!std::regex_search(text, m, shown)) return std::nullopt;
    return std::pair{m[1].str(), std::stoi(m[2].str())};
}

// The box's text lines joined by blanks, its frame and blanks taken away.
inline std::string boxText(const ptytest::PtySession& p, const Area& box) {
    std::string text;
    for (int y = box.top + 1; y < box.bottom - 1; ++y) {
        std::string line;
        for (int x = box.left + 1; x < box.right - 2; ++x) line += p.cell(x, y).text;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(' ') - first + 1);
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

// Waits for a condition that no output of the program announces, taking
// what the program writes meanwhile.
inline bool waitUntil(ptytest::PtySession& p, const std::function<bool()>& condition, int ms = stepMs) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (condition()) return true;
        p.pump(5);
    }
    return condition();
}

// The children of a process, from /proc.
inline std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && state != 'Z') found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

// Still running: there and not a zombie.
inline bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace writertest
