// The terminal backend on a real pseudo-terminal: key and mouse decoding,
// signals, resize, what present() writes, and the terminal given back.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "kit/terminal/keys.h"
#include "tests/kit/terminal/tty_child.h"

namespace {

using ttytest::ChildSettings;
using ttytest::TtyChild;
using ttytest::Report;

// Expected first report from a child on a terminal: 80 columns, then 25 rows. It is read before
// anything else, so keys, signals and resizes are sent only once the terminal has started.
constexpr const char* ready80x25 = "ready 80 25";

// One row of the key table. The bytes are a C string, so a key sent as a zero byte can't be listed
// here.
struct KeyCase {
    const char* bytes;   // as xterm sends them in keypad-transmit mode
    // Expected code, compared as decimal text: 'a' is reported as "key 97".
    int key;
};

// Some literals are split because a hex escape takes in every hex digit after it: "\x1bf" would be
// the single escape 0x1bf, not ESC and f. The same goes for the 5 of Alt+5. The two UTF-8 bytes of
// é must come out as one key, 0x82, its place in code page 437.
const KeyCase keyCases[] = {
    {"a", 'a'},
    {"Z", 'Z'},
    {"\r", keys::ENTER},
    {"\x7f", keys::BS},
    {"\x08", keys::BS},
    {"\t", keys::TAB},
    {"\x1b[Z", keys::SHIFT_TAB},
    {"\x1b", keys::ESC},
    {"\x1bx", keys::ALT_X},
    {"\x1b" "f", keys::ALT_F},
    {"\x1bX", keys::ALT_X},
    {"\x1b-", keys::ALT_MINUS},
    {"\x1b" "5", keys::altKey('5')},
    {"\x1bOA", keys::UP},
    {"\x1bOB", keys::DOWN},
    {"\x1bOD", keys::LEFT},
    {"\x1bOC", keys::RIGHT},
    {"\x1bOH", keys::HOME},
    {"\x1bOF", keys::END},
    {"\x1b[5~", keys::PGUP},
    {"\x1b[6~", keys::PGDN},
    {"\x1b[2~", keys::INS},
    {"\x1b[3~", keys::DEL},
    {"\x1bOP", keys::F1},
    {"\x1bOS", keys::fKey(4)},
    {"\x1b[21~", keys::F10},
    {"\x1b[24~", keys::fKey(12)},
    {"\x1b[1;3S", keys::ALT_F4},
    {"\x1b[1;5S", keys::CTRL_F4},
    {"\x1b[1;2P", keys::shiftF(1)},
    {"\x1b[17;3~", keys::ALT_F6},
    // what xterm-256color's entry does not list, as tmux, rxvt and the Linux console send it
    {"\x1b[1~", keys::HOME},
    {"\x1b[4~", keys::END},
    {"\x1b[7~", keys::HOME},
    {"\x1b[8^", keys::extended(0x75)},
    {"\x1b[[A", keys::F1},
    {"\x1b\x1b[A", keys::extended(0x98)},
    {"\xc3\xa9", 0x82},       // é
    {"\x01", 1},              // Ctrl+A
};

// One child takes the whole table, so a decoder that keeps leftovers from one sequence spoils the
// rows after it.
TEST(TtyTerminal, KeysAsTheTerminalSendsThemBecomeKitKeyCodes) {
    TtyChild child(ChildSettings{}, ttytest::echoEvents);
    ASSERT_TRUE(child.running());
    ASSERT_EQ(child.line(), ready80x25);
    for (const KeyCase& c : keyCases) {
        // Send and reply alternate strictly. A lone ESC is also the start of most other sequences
        // here, so the next row's bytes must not arrive before its own reply has been read.
        child.send(c.bytes);
        EXPECT_EQ(child.line(), "key " + std::to_string(c.key)) << testing::PrintToString(std::string(c.bytes));
    }
    // Keys the kit has no code for are dropped, the next one still arrives.
    child.send("\x1b[1;6S");   // Ctrl+Shift+F4
    // A dropped key gives no line to wait for. Its absence shows in the next reply: had the
    // sequence before produced a key, that would be read here instead of 98, the code of 'b'.
    child.send("b");
    EXPECT_EQ(child.line(), "key 98");
    // 0x1d is Ctrl+], the key these tests use to end echoEvents: it is still reported, as 29, and
    // "stopped" follows.
    child.send("\x1d");
    EXPECT_EQ(child.line(), "key 29");
    EXPECT_EQ(child.line(), "stopped");
    ASSERT_TRUE(child.waitExit());
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0);
}

// The reports are in SGR form: button, column and row counted from 1, then M for a press or m for
// a release. The kit counts cells from 0, so 5;3 is expected as 4 2.
TEST(TtyTerminal, MouseReportsBecomeClicksDoubleClicksAndDrags) {
    TtyChild child(ChildSettings{}, ttytest::echoEvents);
    ASSERT_EQ(child.line(), ready80x25);
    // Mouse and drag reports were asked for.
    ASSERT_TRUE(child.waitOutput("\x1b[?1002h")) << testing::PrintToString(child.output());
    child.send("\x1b[<0;5;3M");
    EXPECT_EQ(child.line(), "down 4 2");
    child.send("\x1b[<0;5;3m");
    EXPECT_EQ(child.line(), "up 4 2");
    // A second press on the same cell right after the first click is reported as "double" in place
    // of "down"; its release stays a plain "up".
    child.send("\x1b[<0;5;3M");
    EXPECT_EQ(child.line(), "double 4 2");
    child.send("\x1b[<0;5;3m");
    EXPECT_EQ(child.line(), "up 4 2");
    // A press somewhere else is a plain press again.
    child.send("\x1b[<0;10;4M");
    EXPECT_EQ(child.line(), "down 9 3");
    // Motion adds 32 to the button number, so 32 is button 0 held while moving. Each new cell
    // gives one drag, 12;4 becoming 11 3.
    child.send("\x1b[<32;12;4M");
    EXPECT_EQ(child.line(), "drag 11 3");
    child.send("\x1b[<32;13;5M");
    EXPECT_EQ(child.line(), "drag 12 4");
    child.send("\x1b[<0;13;5m");
    EXPECT_EQ(child.line(), "up 12 4");
    // The wheel is a notch where the pointer is, never a click.
    child.send("\x1b[<65;20;6M");
    EXPECT_EQ(child.line(), "wheel 1 19 5");
    // Buttons 64 and 65 are the wheel: 64 is up and reported as -1, 65 is down and reported as 1,
    // followed by the cell 19 5.
    child.send("\x1b[<64;20;6M");
    EXPECT_EQ(child.line(), "wheel -1 19 5");
    child.signal(SIGTERM);
    EXPECT_EQ(child.line(), "quit");
    // Drag reports are switched off while the terminal is being given back, so the output is
    // searched only after the child has ended.
    ASSERT_TRUE(child.waitExit());
    EXPECT_NE(child.output().find("\x1b[?1002l"), std::string::npos) << "drag reports left on";
}

// The parameter is the number of the signal sent to the waiting child.
class TtyQuit : public testing::TestWithParam<int> {};

// The wait for input is a minute long: only the signal can end it in time.
TEST_P(TtyQuit, AQuitSignalEndsTheWaitAndTheTerminalComesBack) {
    TtyChild child(ChildSettings{}, ttytest::echoEvents);
    ASSERT_EQ(child.line(), ready80x25);
    // Our screen must be up before the signal goes out. With no enter sequence in the output,
    // rfind below would return npos, the largest value, and no position of the leave sequence
    // could be greater.
    ASSERT_TRUE(child.waitOutput("\x1b[?1049h")) << testing::PrintToString(child.output());
    child.signal(GetParam());
    EXPECT_EQ(child.line(), "quit");
    EXPECT_EQ(child.line(), "stopped");
    ASSERT_TRUE(child.waitExit());
    EXPECT_TRUE(WIFEXITED(child.status()));
    const std::string& out = child.output();
    EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << "alternate screen not left";
    // The last leave has to come after the last enter; finding a leave somewhere would not prove
    // that the user's screen is the one left showing.
    EXPECT_GT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[?1049h"));
    // The modes belong to the pseudo-terminal, not to the process, so they can still be read and
    // compared after the child is gone.
    EXPECT_TRUE(ttytest::sameModes(child.modesAtStart(), child.modesNow()));
}

// sigabbrev_np gives the name without its prefix, such as "TERM", which is valid in a test name.
// It returns null for an unknown number, from which no std::string may be built, so only real
// signals belong in this list.
INSTANTIATE_TEST_SUITE_P(Signals, TtyQuit, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& p) { return std::string(sigabbrev_np(p.param)); });

// The handler has two duties, to restore the screen and modes and then to let the signal take its
// normal course. The wait status shows the second, the output and the modes show the first.
TEST(TtyTerminal, ACrashGivesTheTerminalBackAndTheProgramStillDiesOfIt) {
    TtyChild child(ChildSettings{}, [](kit::TtyTerminal&, const Report& report) {
        report.say("crashing");
        ::raise(SIGSEGV);
        // Reached only if the signal did not end the child; the child would then exit normally and
        // the WIFSIGNALED check would fail.
        return 9;
    });
    ASSERT_EQ(child.line(), ready80x25);
    EXPECT_EQ(child.line(), "crashing");
    ASSERT_TRUE(child.waitExit());
    ASSERT_TRUE(WIFSIGNALED(child.status()));
    EXPECT_EQ(WTERMSIG(child.status()), SIGSEGV);
    const std::string& out = child.output();
    // Our screen, if it was ever entered, is left last.
    const auto left = out.rfind("\x1b[?1049l"), entered = out.rfind("\x1b[?1049h");
    // Checked before the comparison, since npos as a position would count as later than any enter.
    ASSERT_NE(left, std::string::npos) << testing::PrintToString(out);
    EXPECT_TRUE(entered == std::string::npos || left > entered) << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[?12l\x1b[?25h"), std::string::npos) << "cursor not shown again";
    EXPECT_TRUE(ttytest::sameModes(child.modesAtStart(), child.modesNow()));
}

// A stop sent from outside (the keyboard's own is off) gives the user's
// screen and modes back before the program stops, and takes ours again
// after the continue, with a repaint. The child here leads its own session,
// where the kernel lets no stop through: the handler goes straight on to the
// continue, so the test sees both halves in order.
TEST(TtyTerminal, AStopGivesTheTerminalBackUntilTheContinue) {
    TtyChild child(ChildSettings{}, ttytest::echoEvents);
    ASSERT_EQ(child.line(), ready80x25);
    ASSERT_TRUE(child.waitOutput("\x1b[?1049h")) << testing::PrintToString(child.output());
    // Our own modes are kept as a second reference: after the continue they must be exactly these
    // again, not merely different from the user's.
    const termios ours = child.modesNow();
    EXPECT_FALSE(ttytest::sameModes(child.modesAtStart(), ours));
    // The start-up output already holds an enter sequence. Only what is written from here on
    // belongs to the stop and the continue.
    const std::size_t before = child.output().size();
    child.signal(SIGTSTP);
    // The size has not changed. The resize event is how the program is told to draw everything
    // again, and reading it also shows that the continue has been handled before the modes are
    // looked at.
    EXPECT_EQ(child.line(), "resize 80 25");
    EXPECT_TRUE(ttytest::sameModes(ours, child.modesNow()));
    ASSERT_TRUE(child.waitOutput("\x1b[?1002h"));
    const std::string after = child.output().substr(before);
    // The enter is searched from the leave onwards, so only one that follows the leave counts. If
    // there was no leave the search starts at 0, and the first assertion below reports the
    // failure.
    const auto left = after.find("\x1b[?1049l"), back = after.find("\x1b[?1049h", left == std::string::npos ? 0 : left);
    ASSERT_NE(left, std::string::npos) << testing::PrintToString(after);
    ASSERT_NE(back, std::string::npos) << testing::PrintToString(after);
    // What was written up to the leave: the cursor and the mouse must be put right before the
    // user's screen appears.
    const std::string whileStopped = after.substr(0, left);
    EXPECT_NE(whileStopped.find("\x1b[?25h"), std::string::npos) << "cursor not shown while stopped";
    EXPECT_NE(whileStopped.find("\x1b[?1002l"), std::string::npos) << "mouse reports left on while stopped";
    // Searched from the second enter, because keypad mode has to be set again after the return;
    // its start-up setting lies before the cut.
    EXPECT_NE(after.find("\x1b[?1h", back), std::string::npos) << "keypad mode not back";
    child.send("\x1d");
    EXPECT_EQ(child.line(), "key 29");
    EXPECT_EQ(child.line(), "stopped");
    ASSERT_TRUE(child.waitExit());
    EXPECT_TRUE(ttytest::sameModes(child.modesAtStart(), child.modesNow()));
}

// Columns come before rows, in the call and in the report. Each report is read before the next
// resize, as two changes in quick succession could otherwise be seen as one.
TEST(TtyTerminal, AResizeIsReportedWithTheNewSize) {
    TtyChild child(ChildSettings{}, ttytest::echoEvents);
    ASSERT_EQ(child.line(), ready80x25);
    child.resize(100, 30);
    EXPECT_EQ(child.line(), "resize 100 30");
    child.resize(60, 20);
    EXPECT_EQ(child.line(), "resize 60 20");
    child.send("\x1d");
    EXPECT_EQ(child.line(), "key 29");
}

// Start has to notice the missing terminal before it writes any sequence. The exit is awaited
// first, so nothing can still be on its way when the output is compared with the empty string.
TEST(TtyTerminal, WithoutATerminalStartFailsAndWritesNothing) {
    ChildSettings s;
    s.onTerminal = false;
    TtyChild child(s, ttytest::echoEvents);
    EXPECT_EQ(child.line(), "no terminal");
    ASSERT_TRUE(child.waitExit());
    EXPECT_EQ(child.output(), "");
}

// Puts eight code page 437 characters in columns 0 to 7 of the top row: three pieces of a
// double-line box, two letters, two shades and a full block. The attribute 0x1F has the background
// in its high half, blue (1), and the text colour in its low half, bright white (15).
kit::ScreenBuffer boxOnBlue() {
    kit::ScreenBuffer b;
    b.resize(80, 25);
    // The literal is split before "AB" because both letters are hex digits and would otherwise be
    // read as part of \xBB.
    const char* text = "\xC9\xCD\xBB" "AB" "\xB0\xB1\xDB";
    // The cast comes first because char may be signed: 0xC9 would be negative, and the braces
    // reject a narrowing conversion.
    for (int x = 0; text[x] != 0; ++x) b.at(x, 0) = kit::Cell{static_cast<std::uint8_t>(text[x]), 0x1F};
    return b;
}

// Writes a frame, the same frame again, then one changed cell, with markers
// in the output stream between them.
int presentThreeTimes(kit::TtyTerminal& t, const Report& report) {
    kit::ScreenBuffer b = boxOnBlue();
    t.present(b);
    ttytest::mark("<first>");
    t.present(b);
    ttytest::mark("<second>");
    // 0x4E is yellow (14) on red (4), colours the first frame's text does not use, so the change
    // needs new colour sequences as well as a cursor move.
    b.at(10, 5) = kit::Cell{'X', 0x4E};
    t.present(b);
    ttytest::mark("<third>");
    report.say(std::string("colour ") + (t.hasColour() ? "yes" : "no") + " mode " + std::to_string(t.videoMode()));
    return 0;
}

TEST(TtyTerminal, PresentWritesUnicodeAndVgaColoursAndOnlyWhatChanged) {
    TtyChild child(ChildSettings{}, presentThreeTimes);
    ASSERT_EQ(child.line(), ready80x25);
    EXPECT_EQ(child.line(), "colour yes mode 3");
    // Reports travel apart from the terminal's output, so having read the report line does not
    // mean the last marker has arrived.
    ASSERT_TRUE(child.waitOutput("<third>"));
    const std::string first = child.between("\x1b[?1049h", "<first>");
    EXPECT_NE(first.find("\u2554\u2550\u2557AB\u2591\u2592\u2588"), std::string::npos)
        << testing::PrintToString(first);
    // VGA and ANSI number the colours with the red and blue bits swapped, and bright ones start at
    // 90. White 7 is the same both ways, so 15 gives 97; yellow 14 is 8 + 6, the 6 becomes 3, and
    // the code is 93.
    EXPECT_NE(first.find("\x1b[97m"), std::string::npos) << "bright white (VGA 15) not used";
    EXPECT_NE(first.find("\x1b[44m"), std::string::npos) << "blue (VGA 1) is ANSI 4";
    EXPECT_EQ(child.between("<first>", "<second>"), "") << "an unchanged frame wrote something";
    const std::string third = child.between("<second>", "<third>");
    EXPECT_NE(third.find('X'), std::string::npos);
    EXPECT_NE(third.find("\x1b[93m"), std::string::npos) << "yellow (VGA 14) is ANSI 11";
    EXPECT_NE(third.find("\x1b[41m"), std::string::npos) << "red (VGA 4) is ANSI 1";
    // Room for a cursor move, two colours and one character. Drawing the 2000 cells of the screen
    // again would go far beyond it.
    EXPECT_LT(third.size(), 40u) << testing::PrintToString(third);
}

TEST(TtyTerminal, NoColorGivesMonochromeWithReverseVideo) {
    ChildSettings s;
    // Added to the child's default environment, so the terminal type and locale stay as in the
    // other tests and only the colour choice differs.
    s.env.emplace_back("NO_COLOR", "1");
    TtyChild child(s, [](kit::TtyTerminal& t, const Report& report) {
        kit::ScreenBuffer b;
        b.resize(80, 25);
        // 0x70 is black on light grey, which in monochrome has to become reverse video.
        b.at(0, 0) = kit::Cell{'R', 0x70};
        t.present(b);
        ttytest::mark("<done>");
        report.say(std::string("colour ") + (t.hasColour() ? "yes" : "no") + " mode " + std::to_string(t.videoMode()));
        return 0;
    });
    ASSERT_EQ(child.line(), ready80x25);
    EXPECT_EQ(child.line(), "colour no mode 7");
    ASSERT_TRUE(child.waitOutput("<done>"));
    const std::string out = child.between("\x1b[?1049h", "<done>");
    // Only the end of the sequence is matched, so other attributes may stand before the 7, but R
    // must follow at once.
    EXPECT_NE(out.find("7mR"), std::string::npos) << testing::PrintToString(out);
    // Foreground colour codes, 30 to 38, begin with these characters.
    EXPECT_EQ(out.find("\x1b[3"), std::string::npos) << "a colour was sent";
}

TEST(TtyTerminal, WithoutUtf8BoxesAreLineDrawingAndTheRestAscii) {
    ChildSettings s;
    // Replaces the whole environment: the terminal type is one that can show UTF-8, so the locale
    // alone decides against it.
    s.env = {{"TERM", "xterm-256color"}, {"LC_ALL", "C"}};
    TtyChild child(s, [](kit::TtyTerminal& t, const Report&) {
        kit::ScreenBuffer b;
        b.resize(80, 25);
        // Two corners with a line between them, then é (0x82), which has no line-drawing form and
        // must come out as a plain e.
        const char* text = "\xDA\xC4\xBF" "\x82";
        for (int x = 0; text[x] != 0; ++x) b.at(x, 0) = kit::Cell{static_cast<std::uint8_t>(text[x]), 0x07};
        t.present(b);
        ttytest::mark("<done>");
        return 0;
    });
    ASSERT_EQ(child.line(), ready80x25);
    ASSERT_TRUE(child.waitOutput("<done>"));
    const std::string out = child.between("\x1b[?1049h", "<done>");
    // The alternate character set: l q k are the corners and the line.
    const auto alternate = out.find("\x1b(0");
    ASSERT_NE(alternate, std::string::npos) << testing::PrintToString(out);
    const auto corners = out.find("lqk", alternate);
    ASSERT_NE(corners, std::string::npos) << testing::PrintToString(out);
    // The letters mean box pieces only while the alternate set is on, so they must stand before
    // the switch back to ASCII.
    EXPECT_LT(corners, out.find("\x1b(B", alternate)) << testing::PrintToString(out);
    EXPECT_NE(out.find("e"), std::string::npos);
    // Compared as unsigned, since a signed char of 0x80 or more would be negative and pass as less
    // than 0x80.
    for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "UTF-8 on a terminal that has none";
    EXPECT_EQ(out.find('\xC4'), std::string::npos);
}

// The child side waits for the test at each step, so the modes can be looked at.
void waitForTheTest() {
    char c = 0;
    // One byte at a time, so nothing after the newline is taken away from the terminal's own
    // input. End of input or an error ends the wait too, so the child can't hang here.
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
}

// The report lines keep both sides in step: the child says "handed" and stops until "go" arrives,
// and in that gap the test reads the modes a child program would get.
TEST(TtyTerminal, AChildProgramGetsNormalModesOnTheSameScreen) {
    TtyChild child(ChildSettings{}, [](kit::TtyTerminal& t, const Report& report) {
        t.handOverToChild();
        ttytest::mark("<handed>");
        report.say("handed");
        waitForTheTest();
        // Ctrl+C while a child runs belongs to the child.
        ::raise(SIGINT);
        t.takeBackFromChild();
        // A timeout of 0 only looks for an event that is already there. A SIGINT remembered during
        // the hand-over would show up here as Quit.
        report.say(t.nextEvent(0).kind == kit::Event::Kind::Quit ? "quit" : "no quit");
        report.say("back");
        return ttytest::echoEvents(t, report);
    });
    ASSERT_EQ(child.line(), ready80x25);
    ASSERT_EQ(child.line(), "handed");
    EXPECT_TRUE(ttytest::sameModes(child.modesAtStart(), child.modesNow())) << "the child got our raw modes";
    child.send("go\n");
    EXPECT_EQ(child.line(), "no quit");
    ASSERT_EQ(child.line(), "back");
    EXPECT_FALSE(ttytest::sameModes(child.modesAtStart(), child.modesNow())) << "raw modes not taken back";
    child.send("\x1d");
    EXPECT_EQ(child.line(), "key 29");
    ASSERT_TRUE(child.waitOutput("<handed>"));
    const std::string handing = child.between("\x1b[?1049h", "<handed>");
    // A child program shares our screen, unlike the shell, so no leave may stand between the first
    // enter and the marker; the cursor and the mouse are put right all the same.
    EXPECT_EQ(handing.find("\x1b[?1049l"), std::string::npos) << "left our screen for a child";
    EXPECT_NE(handing.find("\x1b[?25h"), std::string::npos) << "cursor not shown";
    EXPECT_NE(handing.find("\x1b[?1002l"), std::string::npos) << "mouse reports left on";
}

// Differs from the hand-over to a child in the screen: the alternate one is left before the
// message is written and entered again on return, and the next frame is drawn in full.
TEST(TtyTerminal, TheShellGetsTheUsersScreenAndOurScreenComesBack) {
    TtyChild child(ChildSettings{}, [](kit::TtyTerminal& t, const Report& report) {
        t.leaveForShell();
        t.writeRaw("To return, type exit.\r\n");
        ttytest::mark("<shell>");
        report.say("shell");
        waitForTheTest();
        t.returnFromShell();
        t.present(boxOnBlue());
        ttytest::mark("<back>");
        report.say("back");
        return ttytest::echoEvents(t, report);
    });
    ASSERT_EQ(child.line(), ready80x25);
    ASSERT_EQ(child.line(), "shell");
    EXPECT_TRUE(ttytest::sameModes(child.modesAtStart(), child.modesNow()));
    child.send("go\n");
    ASSERT_EQ(child.line(), "back");
    EXPECT_FALSE(ttytest::sameModes(child.modesAtStart(), child.modesNow()));
    child.send("\x1d");
    EXPECT_EQ(child.line(), "key 29");
    ASSERT_TRUE(child.waitOutput("<back>"));
    const std::string shell = child.between("\x1b[?1049h", "<shell>");
    const auto left = shell.find("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos) << testing::PrintToString(shell);
    // The message must come after the leave; written before it, the text would vanish together
    // with our screen.
    EXPECT_GT(shell.find("To return, type exit."), left);
    const std::string back = child.between("<shell>", "<back>");
    EXPECT_NE(back.find("\x1b[?1049h"), std::string::npos) << "not back on our screen";
    // Everything is drawn again: the terminal's contents are unknown.
    EXPECT_NE(back.find("\u2554\u2550\u2557AB"), std::string::npos) << testing::PrintToString(back);
}

// A terminal type and whether a request to change the window's height is expected for it.
struct LinesCase {
    const char* term;
    bool asks;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.term; }

class TtyLines : public testing::TestWithParam<LinesCase> {};

TEST_P(TtyLines, SwitchingLinesAsksTheTerminalAndAsksBackAtTheEnd) {
    ChildSettings s;
    s.env = {{"TERM", GetParam().term}, {"LC_ALL", "C.UTF-8"}};
    TtyChild child(s, [](kit::TtyTerminal& t, const Report&) {
        // For the types that take the request this becomes ESC[8;43;80t: the new number of lines
        // with the width kept at 80. The matching request for 25 lines is due when the terminal is
        // given back.
        t.setLines(43);
        ttytest::mark("<switched>");
        return 0;
    });
    ASSERT_EQ(child.line(), ready80x25);
    EXPECT_EQ(child.line(), "stopped");
    ASSERT_TRUE(child.waitExit());
    const std::string& out = child.output();
    // Both sides are truth values, so the same check demands the request from one type and forbids
    // it for another.
    EXPECT_EQ(out.find("\x1b[8;43;80t") != std::string::npos, GetParam().asks) << testing::PrintToString(out);
    const auto back = out.find("\x1b[8;25;80t");
    EXPECT_EQ(back != std::string::npos, GetParam().asks);
    if (back != std::string::npos) {
        // The position shows that the old height was asked for at the end, not during the switch.
        EXPECT_GT(back, out.find("<switched>"));
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TtyLines,
                         testing::Values(LinesCase{"xterm-256color", true}, LinesCase{"screen", true},
                                         LinesCase{"linux", false}, LinesCase{"vt100", false}),
                         [](const testing::TestParamInfo<LinesCase>& p) {
                             // Test names may hold only letters, digits and underscores, so
                             // "xterm-256color" becomes "xterm_256color".
                             std::string n = p.param.term;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
