// The exact bytes present() writes for a run of frames, on several terminal
// descriptions: a change to how the bytes are put together must leave them
// as they were. Each frame is held as its length and SHA-256; a failure
// prints the bytes written, to set beside those of the build before.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tests/fixture/digest.h"
#include "tests/kit/terminal/tty_child.h"

namespace {

using ttytest::ChildSettings;
using ttytest::TtyChild;
using ttytest::Report;

constexpr int columns = 80, rows = 25;

void fill(kit::ScreenBuffer& b, int x0, int y0, int x1, int y1, kit::Cell c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) b.at(x, y) = c;
}

void text(kit::ScreenBuffer& b, int x, int y, std::string_view s, std::uint8_t attr) {
    for (const char ch : s) b.at(x++, y) = kit::Cell{static_cast<std::uint8_t>(ch), attr};
}

// A double-lined box with a title, as the kit draws a dialog's frame.
void box(kit::ScreenBuffer& b, int x0, int y0, int x1, int y1, std::uint8_t attr) {
    fill(b, x0, y0, x1, y1, kit::Cell{' ', attr});
    for (int x = x0 + 1; x < x1 - 1; ++x) b.at(x, y0) = b.at(x, y1 - 1) = kit::Cell{0xCD, attr};
    for (int y = y0 + 1; y < y1 - 1; ++y) b.at(x0, y) = b.at(x1 - 1, y) = kit::Cell{0xBA, attr};
    b.at(x0, y0) = kit::Cell{0xC9, attr};
    b.at(x1 - 1, y0) = kit::Cell{0xBB, attr};
    b.at(x0, y1 - 1) = kit::Cell{0xC8, attr};
    b.at(x1 - 1, y1 - 1) = kit::Cell{0xBC, attr};
}

void listLines(kit::ScreenBuffer& b, int highlighted) {
    for (int row = 0; row < 8; ++row) {
        const std::uint8_t attr = row == highlighted ? 0x1F : 0x70;
        fill(b, 12, 6 + row, 60, 7 + row, kit::Cell{' ', attr});
        text(b, 13, 6 + row, "Adaptec AHA-15" + std::to_string(40 + row) + " SCSI host adapter", attr);
    }
    b.at(60, 6) = kit::Cell{0x18, 0x70};   // the scroll bar's arrows and thumb
    for (int y = 7; y < 13; ++y) b.at(60, y) = kit::Cell{0xB1, 0x70};
    b.at(60, 9) = kit::Cell{0xDB, 0x70};
    b.at(60, 13) = kit::Cell{0x19, 0x70};
}

// The program's desktop: menu bar, a dialog with a shadow, a list box and
// buttons, every character of the set along the bottom, the status line.
kit::ScreenBuffer desktop() {
    kit::ScreenBuffer b;
    b.resize(columns, rows);
    fill(b, 0, 1, columns, rows - 1, kit::Cell{0xB0, 0x17});
    fill(b, 0, 0, columns, 1, kit::Cell{' ', 0x70});
    text(b, 2, 0, "File  Disk  Help", 0x70);
    b.at(2, 0).attr = b.at(8, 0).attr = b.at(14, 0).attr = 0x74;
    box(b, 8, 3, 66, 18, 0x7F);
    text(b, 30, 3, " Drivers ", 0x7F);
    fill(b, 10, 18, 68, 19, kit::Cell{0xB0, 0x08});
    fill(b, 66, 4, 68, 18, kit::Cell{' ', 0x08});
    listLines(b, 3);
    text(b, 20, 15, "   OK   ", 0x2F);
    text(b, 40, 15, " Cancel ", 0x20);
    b.at(41, 15).attr = 0x2E;
    for (int ch = 0; ch < 256; ++ch)
        b.at(ch % columns, 19 + ch / columns) = kit::Cell{static_cast<std::uint8_t>(ch), 0x1E};
    fill(b, 0, rows - 1, columns, rows, kit::Cell{' ', 0x70});
    text(b, 1, rows - 1, "F1=Help  Enter=Select  Esc=Cancel", 0x70);
    b.at(columns - 1, rows - 1) = kit::Cell{0xB3, 0x70};
    return b;
}

// The frames in the order they are presented; each changes the last.
void highlightMove(kit::ScreenBuffer& b) { listLines(b, 4); }

void colourChange(kit::ScreenBuffer& b) {
    // The dialog loses the focus, the buttons trade places as default, and
    // a line shows bright, underlined (blue on black in mono) and plain cells.
    for (int y = 3; y < 18; ++y)
        for (int x = 8; x < 66; ++x)
            if (b.at(x, y).attr == 0x7F) b.at(x, y).attr = 0x70;
    text(b, 20, 15, "   OK   ", 0x20);
    text(b, 40, 15, " Cancel ", 0x2F);
    text(b, 12, 16, "bright", 0x7F);
    text(b, 20, 16, "under", 0x01);
    text(b, 27, 16, "both", 0x09);
    text(b, 33, 16, "plain", 0x07);
    text(b, 40, 16, "rev", 0x70);
    fill(b, 45, 16, 64, 17, kit::Cell{' ', 0x07});
}

void scatteredCells(kit::ScreenBuffer& b) {
    // Changes with gaps of one to six unchanged cells between them, at the
    // right margin and the start of the next line, and in the last cell.
    int x = 2;
    for (int gap = 1; gap <= 6; ++gap) {
        b.at(x, 1) = kit::Cell{'*', 0x17};
        x += gap + 1;
    }
    b.at(columns - 1, 2) = kit::Cell{0xDB, 0x4E};
    b.at(0, 3) = kit::Cell{0xC4, 0x4E};
    b.at(columns - 2, rows - 1) = kit::Cell{'x', 0x70};
    b.at(columns - 1, rows - 1) = kit::Cell{0xB4, 0x4F};
    fill(b, 12, 6, 60, 7, kit::Cell{' ', 0x70});   // a blank line in the list
    fill(b, 30, 7, 45, 8, kit::Cell{' ', 0x70});
}

void typedIntoAField(kit::ScreenBuffer& b) {
    fill(b, 12, 17, 40, 18, kit::Cell{' ', 0x1F});
    text(b, 12, 17, "A:\\DRIVERS", 0x1F);
    b.cursorVisible = true;
    b.cursorX = 22;
    b.cursorY = 17;
}

void cursorAway(kit::ScreenBuffer& b) {
    b.cursorVisible = false;
    b.at(23, 17) = kit::Cell{'X', 0x1F};
}

// The steps' names, which are also the markers after each in the stream.
constexpr std::array<const char*, 8> steps = {"<first>",   "<highlight>", "<colour>", "<scattered>",
                                              "<typed>",   "<unchanged>", "<hidden>", "<redrawn>"};

int presentTheSteps(kit::TtyTerminal& t, const Report&) {
    kit::ScreenBuffer b = desktop();
    ttytest::mark("<begin>");
    t.present(b);
    ttytest::mark(steps[0]);
    highlightMove(b);
    t.present(b);
    ttytest::mark(steps[1]);
    colourChange(b);
    t.present(b);
    ttytest::mark(steps[2]);
    scatteredCells(b);
    t.present(b);
    ttytest::mark(steps[3]);
    typedIntoAField(b);
    t.present(b);
    ttytest::mark(steps[4]);
    t.present(b);
    ttytest::mark(steps[5]);
    cursorAway(b);
    t.present(b);
    ttytest::mark(steps[6]);
    t.invalidate();
    t.present(b);
    ttytest::mark(steps[7]);
    return 0;
}

struct Written {
    std::size_t size;
    const char* sha256;
};

struct TerminalCase {
    const char* name;
    const char* term;
    const char* locale;
    bool noColour;
    std::array<Written, steps.size()> frames;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

// Recorded from the frame writer as it stood before it was made cheaper;
// since then the first frame also carries the switch to our screen, insert
// mode off, wrapping margins, the naming of the line-drawing set and the
// keypad mode (one write), and
// without UTF-8 a full block is drawn as '#' where the terminal's acsc lists
// none.
const TerminalCase terminalCases[] = {
    {"xterm_256color_utf8", "xterm-256color", "C.UTF-8", false, {{
        {4515, "3171540b54637b43e8374e592225d6ab9431ad7a26b6a45c394613142a4fb13d"},
        {106, "989160de1d0dab0e18f2755ba36ac558b290a640f0969967292ba97a4abe1850"},
        {856, "5f80381d065be72e5a4410a96e564b340a03db353fe30acc5ceb77959a914841"},
        {136, "7eb5ea5123e774e6532ba8648ee63f932704aeab268441b4ff7c56728d1d86c2"},
        {40, "e29fd4e7033587c85c4d283b693a9c53baca79ac5e0bd3072121d7a323160b39"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {8, "be13afbc587a241c59f203c0be73442dfb2f9695f79624b72f93ae22ab72fb7f"},
        {4419, "8ea747dadd0476c661132d44546f1b690b1d41850060b1bfbed6a999a8771c63"}}}},
    {"xterm_256color_ascii", "xterm-256color", "C", false, {{
        {2838, "5af817afcb8ff829dd8644dac6bab21433472e390b7dc8dec04979b39f219867"},
        {109, "4735a2b6bcad49d3432d3662a041600cfd8ebc5cea387aceb74a4371c6968f51"},
        {659, "35dbb614acfa9f471a52bb07ca4c5d4e4c7d040231f34a86e952c04b8cb55573"},
        {142, "efed46dfdd44438291f985ee214a68ead036efa313000aef1ea2035e45889f30"},
        {43, "2993d99beca6b1aa5606c2e1459f16cc483d2a549a871b02d1624dd5f972e748"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {8, "be13afbc587a241c59f203c0be73442dfb2f9695f79624b72f93ae22ab72fb7f"},
        {2864, "e6d5dbaccbac6cbd51da1b391532e12d2401fd85941b6a9d19d011ae3bead226"}}}},
    {"xterm_256color_no_colour", "xterm-256color", "C.UTF-8", true, {{
        {4551, "f141cd423eb9710ca8db01387b00c6a35424f22164a34332950660327bda5f51"},
        {122, "92ec03e390a68871cc4917765920d290b07b562b6ae833f61fefc9d83239b18c"},
        {988, "a3a4de7d30931504d3b7cc272188e52046a239da083bdde26beb81b3bc38bd9a"},
        {165, "7c5e3077203331d783a8d6138aaac37fb42f052db964667b8e1a8adcacbdc922"},
        {53, "f7b1c9da9280742d0740a80ab1aa4887c51dd7b50afe7212b081cd415bf8acc4"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {8, "be13afbc587a241c59f203c0be73442dfb2f9695f79624b72f93ae22ab72fb7f"},
        {4487, "8404cf6fead25960c7735e0d0571274e153c0f3e8f7b1ddc32bc07c5733311c5"}}}},
    {"xterm_mono", "xterm-mono", "C.UTF-8", false, {{
        {4397, "b70e37e8a9e84096ad77cfe424fb48100415a783fd321a497e57abe1911b4838"},
        {119, "bfb493df2b68f3531cad36c53031436a661b25bebfd129a16ece8a49b99f80dc"},
        {964, "36de00e02e5802ca12304a28f20dd2657e9493695f0555fc08fe2c6ab7c08d4a"},
        {146, "4d6e1034ca18eabccae00d0892ef2d0dffc044ebcf1833b3e353ccd4a0d32ac3"},
        {44, "47996a7af40d9b84f853fe6351c6c28cc89889df4ed8c336086fa43d892a0e1a"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {2, "20c50b156cf818cfd79ffd9356fc75f309832bf9f502ac6762bd0abd3ec007e4"},
        {4334, "decc560312d03ceca7a1a1d3f8b7e201eb86c1bfb3e611214adf3dfce07c80a2"}}}},
    {"linux", "linux", "C.UTF-8", false, {{
        {4869, "a6aa99183a003b77726e353cb407ab8a407b4107d90bf1b9f0db8acea06dc137"},
        {118, "a692e7c928d3d1b55787171bda15828b6f3a5a7e2481b2845853e049e59b58d6"},
        {889, "bec250dd956182a5ec691304f15723456fdd72609be3fbadead5cd02371f88bb"},
        {148, "7188d4a8be429ac0efdc097b901cb55a9fa0380d80f760d7a5f358baa5f7199a"},
        {57, "64a6c9b06d126713e533a809e3d18635095c2c1e67fc6404c851ca10d989dbcc"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {13, "9c1e1426f072b1ec05c74296e6d5eb9e0769c79577f22a15329db37a50d0474e"},
        {4545, "06b61714f87c35a0425cd5246c57d325e558dcb642762f9f6005fc8334456088"}}}},
    {"screen", "screen", "C", false, {{
        {3173, "461324d4078516f97f2939ee6e59368591b1bb647599ee0dfec4cc577deb0345"},
        {127, "a8365139bf7138e989807ce6f98ece6d2a9012b1e73c3cbdc472c44250994f23"},
        {809, "a3e470f02aeedcdb3972ef2468d8b5d7644666c8e25e2f0d64488f28476c1f58"},
        {174, "5130c8fe8ab8342a41e081c9bffa266a72fc69aa7cd4bfe28e5d4d126fb9ef0f"},
        {58, "82deaa28f65763629d055a578a41e65d362c6beeb8fafdc98efeed5d637b9c65"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {8, "be13afbc587a241c59f203c0be73442dfb2f9695f79624b72f93ae22ab72fb7f"},
        {3123, "33016997ce312b59d5b78f67edb2184fb93bb7fe2b543ba25f658a1c434fa594"}}}},
    {"vt100", "vt100", "C", false, {{
        {2599, "f3e9d070ba90e29770fa2c2615cd3c360aeb30063d8edec52c208f0b21649ae5"},
        {121, "63bae2bce6909bb739c04375099acd8fda85bdbc4935726621fb82afb8af7e61"},
        {738, "af214d828f3a1441c67d150cbd13d73bc52e3177bc60b67ef638d288eb237488"},
        {156, "b4938901b60f6105631d6aedad0b445179109473b50dcbc4bfda5478d17dfdeb"},
        {45, "568a137ec867d71dd79050ab601b2c97d7f5dca60362d373a67de01f8d891113"},
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {2, "20c50b156cf818cfd79ffd9356fc75f309832bf9f502ac6762bd0abd3ec007e4"},
        {2639, "811aa018f41f0fb8aa1bed095d7d0b17db72cf8365a380c22e58b42b148413a5"}}}},
};

class FrameBytes : public testing::TestWithParam<TerminalCase> {};

TEST_P(FrameBytes, EachFrameWritesTheBytesItWroteBefore) {
    const TerminalCase& c = GetParam();
    ChildSettings s;
    s.env = {{"TERM", c.term}, {"LC_ALL", c.locale}};
    if (c.noColour) s.env.emplace_back("NO_COLOR", "1");
    TtyChild child(s, presentTheSteps);
    ASSERT_TRUE(child.running());
    ASSERT_EQ(child.line(), "ready 80 25");
    ASSERT_TRUE(child.waitOutput(steps.back()));
    std::string_view before = "<begin>";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::string bytes = child.between(before, steps[i]);
        const std::string digest = testfixture::sha256Hex(bytes);
        EXPECT_TRUE(bytes.size() == c.frames[i].size && c.frames[i].sha256 != nullptr && digest == c.frames[i].sha256)
            << steps[i] << " wrote {" << bytes.size() << ", \"" << digest << "\"}: " << testing::PrintToString(bytes);
        before = steps[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, FrameBytes, testing::ValuesIn(terminalCases),
                         [](const testing::TestParamInfo<TerminalCase>& p) { return std::string(p.param.name); });

}  // namespace
