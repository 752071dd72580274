#pragma once
// Shared pieces of the whole-program scenarios: a fixture CD as a drive
// letter, a stand-in rawrite.exe that logs what it was given, and the key
// sequences that walk the program's screens.
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "kit/draw/canvas.h"
#include "kit/terminal/keys.h"
#include "support/scripted_run.h"
#include "support/scripted_terminal.h"

namespace scenario {

using testfixture::ScopedEnv;

// One run of a logging stand-in tool: the arguments it received.
using ToolRun = std::vector<std::string>;

// A stand-in program: appends each argument on a line of its own to its log,
// then a line "--end--", and ends with the exit logic given (shell code).
inline std::string loggingTool(const testfixture::TempDir& dir, std::string_view relative,
                               std::string_view logName, std::string_view exitLogic = "exit 0") {
    std::string body = "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + dir.file(logName) + "'; done\n";
    body += "printf -- '--end--\\n' >> '" + dir.file(logName) + "'\n";
    body += exitLogic;
    return dir.script(relative, body);
}

inline std::vector<ToolRun> toolRuns(const testfixture::TempDir& dir, std::string_view logName) {
    std::vector<ToolRun> runs;
    if (!dir.exists(logName)) return runs;
    std::istringstream in(dir.read(logName));
    ToolRun current;
    for (std::string line; std::getline(in, line);) {
        if (line == "--end--") {
            runs.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    return runs;
}

// A CD with "images/version" and "images/1.00/image.idx", mapped to a drive
// letter for the test's lifetime.
class FixtureCd {
public:
    explicit FixtureCd(std::string_view index, std::string_view version = "1.00\n", char letter = 'D')
        : drive_(std::string("DOS_DRIVE_") + letter, dir.path()) {
        dir.write("images/version", version);
        dir.write(indexPart, index);
    }

    static constexpr std::string_view indexPart = "images/1.00/image.idx";
    static constexpr std::string_view toolLog = "rawrite.log";

    // dos/rawrite.exe as a logging stand-in ending with the shell code given.
    void tool(std::string_view exitLogic = "exit 0") const {
        loggingTool(dir, "dos/rawrite.exe", toolLog, exitLogic);
    }
    std::vector<ToolRun> runs() const { return toolRuns(dir, toolLog); }

    testfixture::TempDir dir;

private:
    ScopedEnv drive_;
};

// Names a parameterised case after its table row's name field.
struct ByName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

// ---- Screens ---------------------------------------------------------------

// A dialog as its table puts it on the screen: frame, title line, texts at
// their columns and lines from the top left corner, the two buttons.
struct TextAt {
    const char* text;
    int x, y;
};

struct DialogDrawing {
    const char* title;
    int left, top, height, width;   // height before width, as the dialog tables give them
    std::vector<TextAt> texts;
    int okX, cancelX, buttonRow;
};

inline void expectDialogDrawn(const kit::ScriptedTerminal& t, const DialogDrawing& d) {
    EXPECT_EQ(t.find(std::string(" ") + d.title + " ").second, d.top) << testsupport::screenDump(t);
    EXPECT_EQ(t.charAt(d.left, d.top), kit::glyph::dtl);
    EXPECT_EQ(t.charAt(d.left + d.width - 1, d.top + d.height - 1), kit::glyph::dbr);
    for (const TextAt& text : d.texts) {
        // Where the text begins, it must stand in full.
        const std::string row = t.line(d.top + text.y);
        EXPECT_EQ(row.substr(static_cast<std::size_t>(d.left + text.x), std::string(text.text).size()), text.text)
            << "row " << text.y << testsupport::screenDump(t);
    }
    const std::string buttons = t.line(d.top + d.buttonRow);
    EXPECT_EQ(buttons.substr(static_cast<std::size_t>(d.left + d.okX), 8), "   OK   ");
    EXPECT_EQ(buttons.substr(static_cast<std::size_t>(d.left + d.cancelX), 8), " Cancel ");
}

inline bool statusShows(const kit::ScriptedTerminal& t, std::string_view text) {
    return t.line(t.rows() - 1).find(text) != std::string::npos;
}

// The text of an edit box: the row from its column on, without trailing blanks.
inline std::string fieldText(const kit::ScriptedTerminal& t, int x, int y, int width) {
    std::string s = t.line(y).substr(static_cast<std::size_t>(x), static_cast<std::size_t>(width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// ---- Key sequences ------------------------------------------------------------

// MakeDisksDlg: OK has the focus when it opens.
inline void acceptIntro(kit::ScriptedTerminal& t) { t.key(keys::ENTER); }

// SelectDrives: the floppy field has the focus; Tab goes to the CD-ROM field.
inline void enterDrives(kit::ScriptedTerminal& t, std::string_view floppy, std::string_view cd) {
    t.keys(floppy);
    t.key(keys::TAB);
    t.keys(cd);
    t.key(keys::ENTER);
}

// From start-up to the first card question, the CD read.
inline void startToQuestions(kit::ScriptedTerminal& t, std::string_view floppy = "A",
                             std::string_view cd = "D") {
    acceptIntro(t);
    enterDrives(t, floppy, cd);
}

using testsupport::toMainScreen;

// In an open driver dialog: into the list, down to its second line, Enter
// (which accepts it and closes the dialog).
inline void chooseSecondLine(kit::ScriptedTerminal& t) {
    t.key(keys::TAB);
    t.key(keys::DOWN);
    t.key(keys::ENTER);
}

inline void openMakeDisks(kit::ScriptedTerminal& t) {
    t.key(keys::ALT_F);
    t.keys("m");
}

// Drivers menu: 's' Scsi, 'e' Ethernet, 'c' CD-Rom.
inline void openDriverDialog(kit::ScriptedTerminal& t, char letter) {
    t.key(keys::ALT_D);
    t.keys(std::string(1, letter));
}

inline void quitProgram(kit::ScriptedTerminal& t) { t.key(keys::ALT_F4); }

// ---- The end of a Make Disks run ------------------------------------------------

// The notice every Make Disks run ends with, floppies written or not.
inline constexpr const char* closingNoticeText = "The Tolvane Desktop Environment requires at least two";

// From start-up, No to the SCSI and the Ethernet question: the CD-ROM dialog is open.
inline void noCardsToCdRomDialog(kit::ScriptedTerminal& t, std::string_view floppy = "A",
                                 std::string_view cd = "D") {
    startToQuestions(t, floppy, cd);
    t.keys("n");
    t.keys("n");
}

// From the CD-ROM dialog, its first line taken: Yes to the boot floppy,
// atTheBox run at the box its write ends with, No to the root and the
// rescue floppy, the closing notice put away and the program ended.
inline void bootFloppyOnly(kit::ScriptedTerminal& t, std::function<void()> atTheBox) {
    t.key(keys::TAB);
    t.key(keys::ENTER);
    t.keys("y");
    t.then(std::move(atTheBox));
    t.key(keys::ENTER);
    t.keys("n");
    t.key(keys::ENTER);
    t.keys("n");
    t.key(keys::ENTER);
    t.key(keys::ESC);
    t.key(keys::ALT_F4);
}

// The closing notice is shown; Esc puts it away.
inline void closingNotice(kit::ScriptedTerminal& t) {
    t.then([&t] { EXPECT_TRUE(t.contains(closingNoticeText)) << testsupport::screenDump(t); });
    t.key(keys::ESC);
}

// The CD-ROM dialog cancelled while its choice matches no index line (empty,
// say): the image number cannot be found and a box says so; then the
// closing notice.
inline void cancelCdRomDialog(kit::ScriptedTerminal& t) {
    t.key(keys::ESC);
    t.then([&t] { EXPECT_TRUE(t.contains("Couldn't determine image number.")) << testsupport::screenDump(t); });
    t.key(keys::ENTER);
    closingNotice(t);
}

}  // namespace scenario
