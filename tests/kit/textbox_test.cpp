// Text boxes in a dialog: colour changes inside the text, the scroll bar only
// when the lines do not fit, and the lines in view after scrolling.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "kit/draw/canvas.h"
#include "kit/kit.h"
#include "support/kit_session.h"

using testsupport::KitSession;
using testsupport::screenDump;

namespace {

constexpr int ID_AREA = 60;
constexpr std::array<ControlDef, 2> controls{{
    {TEXTBOX, 1, 1, 4, 30, nullptr, ID_AREA, "ID_AREA"},
    {BUTTON, 10, 6, 1, 8, "   ~OK   ", ID_OK, "ID_OK"},
}};
constexpr DialogDef areaDialog{"AreaDlg", "Area", 0, 0, 9, 34, controls};

// File-level because the dialog's procedure is a plain function and can't carry data. Each test
// sets the lines itself, before show(); SetUp resets only the scroll bar flag.
std::vector<std::string> linesToShow;
bool withScrollBar = true;

// Fills the text box while the dialog is being set up, then lets the default procedure handle that
// message like all others.
int fillingProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == INITIATE_DIALOG) {
        WINDOW area = ControlWindow(wnd, ID_AREA);
        for (const std::string& line : linesToShow) SendMsg(area, ADDTEXT, reinterpret_cast<PARAM>(line.c_str()), 0);
        if (withScrollBar) AddAttribute(area, VSCROLLBAR);
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}

// The text area's colours in the colour scheme: black on light grey, red
// for what the text marks.
constexpr std::uint8_t plain = 0x70, marked = 0x74;

class TextBoxTest : public ::testing::Test {
protected:
    // Declared before the session, which is built on it, so it is destroyed after the session.
    kit::ScriptedTerminal term;
    std::unique_ptr<KitSession> session;

    void SetUp() override {
        withScrollBar = true;
        session = std::make_unique<KitSession>(term);
        MakeWindow(APPLICATION, "App", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0);
    }
    // Queues ESC behind the steps the test has already scripted, so the checks run while the
    // dialog is open and it closes after them. Anything scripted after this call comes too late.
    void show() {
        term.key(keys::ESC);
        ShowDialog(nullptr, areaDialog, 1, fillingProc);
    }
};

TEST_F(TextBoxTest, ColourCodesMarkTextAndAreNotShown) {
    // 0xAE starts a mark and 0xAF ends it; neither takes a column. "Plain " fills columns 2 to 7,
    // so "marked" is at 8 to 13 and "again" starts at 15.
    linesToShow = {"Plain \xAEmarked\xAF again", "\xAEwhole line"};
    term.then([&] {
        // The text area is at column 1, line 1; its text from column 2.
        EXPECT_EQ(term.line(1).substr(2, 19), "Plain marked again ") << screenDump(term);
        EXPECT_EQ(term.attrAt(2, 1), plain);
        for (int x = 8; x < 14; ++x) EXPECT_EQ(term.attrAt(x, 1), marked) << x;
        EXPECT_EQ(term.attrAt(15, 1), plain);
        EXPECT_EQ(term.attrAt(2, 2), marked) << "a mark lasts to the end of its line";
        EXPECT_EQ(term.attrAt(2, 3), plain) << "and no further";
        EXPECT_EQ(term.charAt(30, 1), ' ') << "two lines fit: no scroll bar";
    });
    show();
}

TEST_F(TextBoxTest, MoreLinesThanRowsGetAScrollBarAndScroll) {
    linesToShow.clear();
    for (int i = 0; i < 10; ++i) linesToShow.push_back("Row " + std::to_string(i));
    term.then([&] {
        EXPECT_EQ(term.charAt(30, 1), kit::glyph::upArrow) << screenDump(term);
        EXPECT_EQ(term.charAt(30, 4), kit::glyph::downArrow);
        EXPECT_EQ(term.charAt(30, 2), kit::glyph::block);
        EXPECT_EQ(term.line(4).substr(2, 5), "Row 3");
    });
    term.key(keys::PGDN);
    term.then([&] {
        EXPECT_EQ(term.line(1).substr(2, 5), "Row 4") << screenDump(term);
        EXPECT_EQ(term.charAt(30, 3), kit::glyph::block) << "the thumb followed";
    });
    term.key(keys::END);
    term.then([&] { EXPECT_EQ(term.line(4).substr(2, 5), "Row 9") << screenDump(term); });
    show();
}

TEST_F(TextBoxTest, WithoutTheScrollBarAttributeThereIsNone) {
    withScrollBar = false;
    // Ten lines do not fit in four, so only the missing attribute can explain the missing bar.
    linesToShow.assign(10, "Same");
    term.then([&] { EXPECT_EQ(term.charAt(30, 1), ' ') << screenDump(term); });
    show();
}

}  // namespace
