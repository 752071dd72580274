// What the run takes from its surroundings: the configuration file, the
// display, COMSPEC for the DOS shell, and running out of memory.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <optional>
#include <string>

#include "fixture/scoped_env.h"
#include "kit/terminal/keys.h"
#include "kitfiles/config.h"
#include "platform/heap.h"
#include "support/scripted_run.h"

using testsupport::confirmExit;
using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;
using testfixture::ScopedEnv;
using testfixture::TempDir;

namespace {

// "~DOS" shares its hot key with "Run ~Defrag", which comes first: go up
// from the top of the File menu past Exit.
void chooseDos(kit::ScriptedTerminal& t) {
    t.key(keys::ALT_F);
    t.key(keys::UP);
    // The first Up wraps from the top entry to Exit at the bottom; this one reaches the DOS entry
    // above it.
    t.key(keys::UP);
    t.key(keys::ENTER);
}

// A configuration record as the file holds it, from the defaults.
struct ConfigBytes {
    kitfiles::ConfigRecord record;
    // Resets the kit's configuration before taking the copy, so a record starts from the defaults
    // whatever an earlier test left there. Changes made afterwards touch only this copy.
    ConfigBytes() {
        kitfiles::resetConfig();
        record = kitfiles::configRecord();
    }
    // Passes the size explicitly: the record holds zero bytes, and a string built from the pointer
    // alone would end at the first of them.
    std::string bytes() const {
        return std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
    }
    // Stores a 16-bit value low byte first: 300 is 0x012C, so 0x2C goes to offset and 0x01 to
    // offset + 1.
    void set16(std::size_t offset, int value) {
        record.bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
        record.bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
};

struct LinesCase {
    const char* name;
    int rows;
    platform::Adapter adapter;
    const char* configFile;  // nullptr: none; "" empty; otherwise a marker
    int configLines;
    // Line counts the terminal is asked for, in order, over the whole run. {43, 25} means 43 at
    // the start and back to 25 at the end; empty means that the display is left alone.
    std::vector<int> switchesAtEnd;
    int rowsShown;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class ScreenLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ScreenLines, TheDisplayIsSwitchedOnlyAsTheSettingsSay) {
    const LinesCase c = GetParam();
    ProgramRun run(80, c.rows, c.adapter);
    if (c.configFile) {
        std::string contents;
        // The marker chooses what is written. An empty marker matches no branch, so contents stays
        // empty and a file of zero bytes is made, which is a different case from having no file.
        if (std::string_view(c.configFile) == "record") {
            ConfigBytes cfg;
            cfg.record.setScreenLines(c.configLines);
            contents = cfg.bytes();
        } else if (std::string_view(c.configFile) == "other-version") {
            // The length 11 keeps the zero byte after the ten characters of "Version 14"; without
            // it the literal would end before that byte. With the 213 filler bytes the file is 224
            // bytes long.
            contents = std::string("Version 14\0", 11) + std::string(213, '\x01');
        } else if (std::string_view(c.configFile) == "version-without-nul") {
            // A full-length record asking for 43 lines, in which "!" takes the place of the zero
            // byte that ends the version text. The expected 25 lines show that the 43 is not taken
            // from such a file.
            ConfigBytes cfg;
            cfg.record.setScreenLines(43);
            contents = "Version 15!" + cfg.bytes().substr(11);
        }
        run.programDir.write("Tolvane Disk Utility.cfg", contents);
    }
    toMainScreen(run.term);
    run.term.then([&] {
        // The status bar is on the last row, so its row plus one is the height in use: row 42 for
        // 43 lines.
        EXPECT_EQ(run.term.find("F1=Help").second, c.rowsShown - 1) << screenDump(run.term);
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    // Read only after run() has returned, because the switch back to the starting line count
    // belongs to the expected list.
    EXPECT_EQ(run.term.lineSwitches(), c.switchesAtEnd);
    if (c.configFile && (std::string_view(c.configFile) == "other-version" ||
                         std::string_view(c.configFile) == "version-without-nul")) {
        EXPECT_FALSE(run.programDir.exists("Tolvane Disk Utility.cfg")) << "another version is deleted";
    }
    if (c.configFile && std::string_view(c.configFile).empty()) {
        EXPECT_TRUE(run.programDir.exists("Tolvane Disk Utility.cfg")) << "an empty file stays";
    }
}

// Without a file the display keeps its lines, even 50. A file that is empty or of another version
// gives the default 25 instead, so a 50-line screen goes to 25 and back: {25, 50}. A stored 43 is
// applied on EGA and VGA but not without either, and a stored 30 switches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenLines,
    ::testing::Values(
        LinesCase{"NoFileVga50", 50, platform::Adapter::VGA, nullptr, 0, {}, 50},
        LinesCase{"NoFileVga25", 25, platform::Adapter::VGA, nullptr, 0, {}, 25},
        LinesCase{"NoFileNeitherEgaNorVga", 25, platform::Adapter::None, nullptr, 0, {}, 25},
        LinesCase{"File43OnVga25", 25, platform::Adapter::VGA, "record", 43, {43, 25}, 43},
        LinesCase{"File43OnEga25", 25, platform::Adapter::EGA, "record", 43, {43, 25}, 43},
        LinesCase{"File43WithoutEgaOrVga", 25, platform::Adapter::None, "record", 43, {}, 25},
        LinesCase{"File30SwitchesNothing", 25, platform::Adapter::VGA, "record", 30, {}, 25},
        LinesCase{"OtherVersionOnVga50", 50, platform::Adapter::VGA, "other-version", 0, {25, 50}, 25},
        LinesCase{"VersionWithoutNulOnVga50", 50, platform::Adapter::VGA, "version-without-nul", 0, {25, 50}, 25},
        LinesCase{"EmptyFileOnVga50", 50, platform::Adapter::VGA, "", 0, {25, 50}, 25}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RunEnvironment, DosShellGoesBackTo25LinesAndReturnsTo43) {
    ProgramRun run;
    ConfigBytes cfg;
    cfg.record.setScreenLines(43);
    run.programDir.write("Tolvane Disk Utility.cfg", cfg.bytes());
    // The script leaves its mark beside itself, found through $0, so the check in programDir holds
    // whatever directory the shell is started in.
    const std::string comspec = run.programDir.script("shell.sh", "echo ran > \"$(dirname \"$0\")/shell-ran\"");
    // Has to stay alive until run.run() returns: the keys are only queued here, and the shell
    // starts while the script is played.
    ScopedEnv shell("COMSPEC", comspec);
    toMainScreen(run.term);
    chooseDos(run.term);
    run.term.then([&] {
        EXPECT_EQ(run.term.shellVisits(), 1);
        EXPECT_TRUE(run.term.contains("Tolvane Disk Utility Version 1.0")) << "redrawn" << screenDump(run.term);
        EXPECT_EQ(run.term.find("F1=Help").second, 42);
    });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    // 43 from the file, 25 for the shell, 43 on return, 25 at the end.
    EXPECT_EQ(run.term.lineSwitches(), (std::vector<int>{43, 25, 43, 25}));
    EXPECT_TRUE(run.programDir.exists("shell-ran"));
    // Compares the whole raw output, so the message has to appear exactly once, with nothing else
    // written past the screen.
    EXPECT_EQ(run.term.rawWritten(), "To return to Tolvane Disk Utility, execute the DOS exit command.\r\n");
}

struct ShellLinesCase {
    const char* name;
    int rowsAtStart;
    int configLines;
    std::vector<int> switches;  // making, before the shell, after it, at the end
};

void PrintTo(const ShellLinesCase& c, std::ostream* os) { *os << c.name; }

class DosShellLines : public ::testing::TestWithParam<ShellLinesCase> {};

// The terminal takes a switch of lines only later, with its Resize event: the
// switch back after the shell must not trust the row count of before.
TEST_P(DosShellLines, TheConfiguredLinesComeBackAfterTheShell) {
    const ShellLinesCase c = GetParam();
    ProgramRun run(80, c.rowsAtStart);
    ConfigBytes cfg;
    cfg.record.setScreenLines(c.configLines);
    run.programDir.write("Tolvane Disk Utility.cfg", cfg.bytes());
    const std::string comspec = run.programDir.script("shell.sh", "exit 0");
    ScopedEnv shell("COMSPEC", comspec);
    toMainScreen(run.term);
    chooseDos(run.term);
    run.term.then([&] {
        // Checks the presented screen and the place of the status bar separately: a screen of the
        // right height could still carry a layout made for the old row count.
        EXPECT_EQ(run.term.presented().height, c.configLines) << screenDump(run.term);
        EXPECT_EQ(run.term.find("F1=Help").second, c.configLines - 1) << screenDump(run.term);
    });
    chooseDos(run.term);  // a second visit goes the same way
    run.term.then([&] { EXPECT_EQ(run.term.presented().height, c.configLines); });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.term.lineSwitches(), c.switches);
}

// Two visits give six switches. File43On50 goes to 43 at the start, then to 50 and back to 43 for
// each visit, and to 50 at the end. With equal counts, as in File25On25, no switch is asked for at
// all.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosShellLines,
    ::testing::Values(ShellLinesCase{"File43On25", 25, 43, {43, 25, 43, 25, 43, 25}},
                      ShellLinesCase{"File50On25", 25, 50, {50, 25, 50, 25, 50, 25}},
                      ShellLinesCase{"File25On43", 43, 25, {25, 43, 25, 43, 25, 43}},
                      ShellLinesCase{"File43On50", 50, 43, {43, 50, 43, 50, 43, 50}},
                      ShellLinesCase{"File25On25", 25, 25, {}}),
    [](const auto& p) { return std::string(p.param.name); });

struct ComspecCase {
    const char* name;
    const char* value;  // nullptr unsets; "script:<body>" writes a script
};
void PrintTo(const ComspecCase& c, std::ostream* os) { *os << c.name; }

class DosShellComspec : public ::testing::TestWithParam<ComspecCase> {};

TEST_P(DosShellComspec, TheUserComesBackWhateverTheCommandProcessorDoes) {
    const ComspecCase c = GetParam();
    ProgramRun run;
    std::string value = c.value ? c.value : "";
    // Tests for the prefix at position 0 and cuts its seven characters: "script:exit 3" becomes a
    // script with the body "exit 3", and value becomes the path of that script.
    if (value.rfind("script:", 0) == 0) value = run.programDir.script("cmd.sh", value.substr(7));
    if (value == "dir") value = run.programDir.makeDir("a-directory");
    // Looks at c.value, not at value, which is "" for both Unset and Empty: the first removes
    // COMSPEC, the second sets it to an empty string.
    ScopedEnv shell("COMSPEC", c.value ? std::optional<std::string>(value) : std::nullopt);
    // Without COMSPEC the user's shell runs: here one that records its run.
    ScopedEnv login("SHELL", run.programDir.script("login.sh", "echo ran > \"$(dirname \"$0\")/login-ran\""));
    toMainScreen(run.term);
    chooseDos(run.term);
    run.term.then([&] { EXPECT_TRUE(run.term.contains("Tolvane Disk Utility Version 1.0")) << screenDump(run.term); });
    confirmExit(run.term);  // the keys still work
    EXPECT_EQ(run.run(), 0);
    // One visit is counted even when the command cannot be started, as with the missing path and
    // the directory, so the screen is given up and taken back in those cases too.
    EXPECT_EQ(run.term.shellVisits(), 1);
    EXPECT_FALSE(run.term.scriptExhausted());
    EXPECT_EQ(run.programDir.exists("login-ran"), c.value == nullptr) << "the user's shell ran only without COMSPEC";
}

// StoppedItself is the case that could hang: a stopped process has not ended, so a wait that looks
// only for an exit would not return. KilledItself ends by a signal and has no exit status.
INSTANTIATE_TEST_SUITE_P(Values, DosShellComspec,
                         ::testing::Values(ComspecCase{"Unset", nullptr}, ComspecCase{"Empty", ""},
                                           ComspecCase{"Missing", "/nonexistent/command.com"},
                                           ComspecCase{"Directory", "dir"},
                                           ComspecCase{"Failing", "script:exit 3"},
                                           ComspecCase{"KilledItself", "script:kill -TERM $$"},
                                           ComspecCase{"StoppedItself", "script:kill -STOP $$\nexit 0"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct LookCase {
    const char* name;
    int videoMode;
    int scheme;
    bool colourTerminal;
    // A text attribute with the background in the high half and the foreground in the low half:
    // 0x17 is light grey on blue, 0x70 black on light grey.
    unsigned char desktopAttr;
    bool shadows;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class ColourSchemes : public ::testing::TestWithParam<LookCase> {};

TEST_P(ColourSchemes, SchemeAndVideoModeChooseTheColours) {
    const LookCase c = GetParam();
    ProgramRun run(80, 25, platform::Adapter::VGA, c.videoMode, c.colourTerminal);
    ConfigBytes cfg;
    cfg.record.setColorScheme(c.scheme);
    cfg.record.setColor(1, 0, 0, 13);  // a stored colour has no lasting effect
    run.programDir.write("Tolvane Disk Utility.cfg", cfg.bytes());
    toMainScreen(run.term);
    // Opens the About box over the desktop, so that one screen shows both the desktop colour and
    // the box's shadow.
    run.term.key(keys::ALT_H);
    run.term.key('a');
    run.term.then([&] {
        const auto& t = run.term;
        EXPECT_EQ(t.attrAt(10, 10), c.desktopAttr) << "desktop";
        // The box's shadow: one column right of its frame.
        const auto [x, y] = t.find(" About Tolvane Utility ");
        // Walks right from the title to the frame's top right corner, 187 for a double line or 191
        // for a single one, and goes no further than column 79.
        int right = x;
        while (t.charAt(right, y) != 187 && t.charAt(right, y) != 191 && right < 79) ++right;
        // 0x08 is dark grey on black, the look of a shadowed cell. Comparing the result with
        // c.shadows also makes the cases without shadows fail if one is painted.
        EXPECT_EQ(t.attrAt(right + 1, y + 2) == 0x08, c.shadows) << screenDump(t);
    });
    run.term.key(keys::ESC);
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

// Scheme 9 is out of range and gives the same look as scheme 0. Video modes 7 and 2 turn scheme 0
// into the monochrome look, even on a colour terminal in mode 2.
INSTANTIATE_TEST_SUITE_P(Schemes, ColourSchemes,
                         ::testing::Values(LookCase{"Colour", 3, 0, true, 0x17, true},
                                           LookCase{"Monochrome", 3, 1, true, 0x07, false},
                                           LookCase{"Reverse", 3, 2, true, 0x70, false},
                                           LookCase{"OutOfRangeIsColour", 3, 9, true, 0x17, true},
                                           LookCase{"ColourInMode7IsMonochrome", 7, 0, false, 0x07, false},
                                           LookCase{"ColourInMode2IsMonochrome", 2, 0, true, 0x07, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RunEnvironment, FrameTitleAndStatusBarCanBeSwitchedOff) {
    ProgramRun run;
    ConfigBytes cfg;
    // Clears three neighbouring 16-bit settings together; the checks below cover their joint
    // effect and do not tell which offset governs which part.
    cfg.set16(20, 0);
    cfg.set16(22, 0);
    cfg.set16(24, 0);
    run.programDir.write("Tolvane Disk Utility.cfg", cfg.bytes());
    toMainScreen(run.term);
    run.term.then([&] {
        const auto& t = run.term;
        EXPECT_FALSE(t.contains("Tolvane Disk Utility Version 1.0")) << screenDump(t);
        EXPECT_FALSE(t.contains("F1=Help"));
        // With the frame gone the menu bar moves up one row and left one column, from (2, 1) to
        // (1, 0).
        EXPECT_EQ(t.find("File"), std::make_pair(1, 0)) << "the menu bar is the top line";
        EXPECT_EQ(t.charAt(0, 24), 176) << "no frame: the desktop reaches the corner";
    });
    run.term.key(keys::ALT_H);
    run.term.then([&] { EXPECT_FALSE(run.term.contains("Get help")) << "no status bar for status texts"; });
    run.term.key(keys::ESC);
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

TEST(RunEnvironment, TextureOffLeavesTheDesktopBlank) {
    ProgramRun run;
    ConfigBytes cfg;
    // The 16-bit setting at offset 26 governs the texture: with 0 the desktop cell holds a space
    // instead of character 176.
    cfg.set16(26, 0);
    run.programDir.write("Tolvane Disk Utility.cfg", cfg.bytes());
    toMainScreen(run.term);
    run.term.then([&] { EXPECT_EQ(run.term.charAt(10, 10), ' '); });
    run.term.key(keys::ALT_F4);
    EXPECT_EQ(run.run(), 0);
}

TEST(RunEnvironment, OutOfMemoryClosesTellsAndEndsWithStatusZero) {
    ProgramRun run;
    toMainScreen(run.term);
    run.term.key(keys::ALT_H);
    // Set from a script step, not before run(), so that starting up and opening the Help menu
    // still get their memory and the About box is the first to go without.
    run.term.then([] { platform::heapFailFrom(1); });
    run.term.key('a');
    run.term.then([&] {
        const auto& t = run.term;
        EXPECT_TRUE(t.contains("Out of Memory!")) << screenDump(t);
        EXPECT_FALSE(t.contains("Tolvane Disk Utility Version 1.0")) << "the application window is closed";
    });
    run.term.key(' ');
    // Must never be reached: the key before it puts the message away, and the run has to end there
    // without going on to further steps.
    run.term.then([&] { ADD_FAILURE() << "the run went on after out of memory"; });
    const int status = run.run();
    // The setting belongs to the process, not to this run, and would otherwise carry over into the
    // tests that follow.
    platform::heapFailAt(0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(run.term.stopped());
    EXPECT_FALSE(run.term.contains("Out of Memory!")) << "the box is removed";
}

}  // namespace

namespace {

// The application window, its menu bar and its status bar are the first
// three blocks of the run; the selection buffers come next.
TEST(RunEnvironment, WithoutRoomForTheDriverChoicesTheRunEndsAfterSayingSo) {
    for (int failing = 4; failing <= 6; ++failing) {
        ProgramRun run;
        // Set inside the step and checked after the run: if the run ends before the step is
        // played, told stays false and the test fails instead of passing unnoticed.
        bool told = false;
        run.term.then([&] {
            told = run.term.contains("Out of memory for the driver choices.");
            EXPECT_FALSE(run.term.contains("Welcome to the Tolvane")) << "no Make Disks run";
        });
        run.term.key(keys::ENTER);
        run.term.then([&] { ADD_FAILURE() << "the run went on"; });
        // Taken after the run object is built and its script queued, so that only blocks taken by
        // run() itself can make a difference.
        const long before = platform::heapOutstanding();
        // Set right before run(), since the count of blocks has to begin with the application
        // window for 4 to mean the first selection buffer.
        platform::heapFailAt(failing);
        const int status = run.run();
        platform::heapFailAt(0);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(told) << "buffer " << failing - 3;
        // Whatever was obtained before the failure has to be given back: with failing at 6, that
        // is the three window blocks and two buffers.
        EXPECT_EQ(platform::heapOutstanding(), before) << "buffer " << failing - 3;
    }
}

}  // namespace
