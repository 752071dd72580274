// A window class added as one row: the kit hands it its messages, paints it
// with its painter, and gives it colours even past the configuration record's.
#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <utility>

#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/kit.h"
#include "kitfiles/config.h"
#include "support/kit_session.h"

using testsupport::KitSession;
using testsupport::screenDump;

namespace {

// Two classes the kit does not have: the first past the record's colours,
// the second past that, based on the first.
constexpr CLASS PANEL = static_cast<CLASS>(CLASS_COUNT);
// Has PANEL as its base, not a class of the kit, so finding its colours takes two steps:
// INNERPANEL to PANEL, PANEL to BOX.
constexpr CLASS INNERPANEL = static_cast<CLASS>(CLASS_COUNT + 1);

// Counts what reaches panelProc, a plain function with no object to keep the count in. SetUp sets
// it to zero for each test.
int panelMessages = 0;
int panelProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    ++panelMessages;
    return kit::normalProc(wnd, msg, p1, p2);
}

// Each row names the class first and its base second. Only PANEL has the counting handler;
// INNERPANEL goes straight to normalProc and leaves the count alone.
constexpr std::array<kit::ClassRow, 2> addedRows{{
    {PANEL, BOX, panelProc, kit::paintNormal, "PANEL", kit::FOCUSABLE, nullptr},
    {INNERPANEL, PANEL, kit::normalProc, kit::paintNormal, "INNERPANEL", kit::FOCUSABLE, nullptr},
}};
static_assert(CLASS_COUNT >= kitfiles::colorClasses, "the added classes lie past the record's colours");

// A name for the test and the number handed to setColorScheme.
struct Scheme {
    const char* name;
    int scheme;
};
void PrintTo(const Scheme& c, std::ostream* os) { *os << c.name; }

class AddedClass : public ::testing::TestWithParam<Scheme> {
protected:
    kit::ScriptedTerminal term;
    std::unique_ptr<KitSession> session;
    WINDOW app = nullptr;

    // The rows are added before the session starts and the scheme is chosen before the first
    // window is made, so no window is created without its class or under another scheme.
    void SetUp() override {
        panelMessages = 0;
        kit::addClasses(addedRows);
        session = std::make_unique<KitSession>(term);
        kitfiles::configRecord().setColorScheme(GetParam().scheme);
        app = MakeWindow(APPLICATION, "Test", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        // The session ends before the list of added classes is emptied, so the rows outlast it.
        session.reset();
        kit::addClasses({});
    }
    void present() {
        // The script needs a step for the dispatch loop to run on; the windows are painted during
        // it.
        term.wait(1);
        DispatchMessages();
    }
};

TEST_P(AddedClass, PaintsVisiblyInTheColoursOfItsBase) {
    // Side by side, framed: the base class and the two added classes.
    const std::array<std::pair<CLASS, int>, 3> windows{{{BOX, 2}, {PANEL, 22}, {INNERPANEL, 42}}};
    for (const auto& [cls, left] : windows)
        ASSERT_NE(MakeWindow(cls, nullptr, left, 5, 4, 16, nullptr, app, nullptr, HASBORDER), nullptr);
    present();
    const auto inside = [&](int left) { return term.attrAt(left + 3, 6); };
    const auto corner = [&](int left) { return term.attrAt(left, 5); };
    // 218 is the single-line top left corner in code page 437.
    EXPECT_EQ(term.charAt(22, 5), 218) << "framed by its painter" << screenDump(term);
    for (const auto& [cls, left] : windows) {
        SCOPED_TRACE(cls);
        // The low half of an attribute is the text colour and the high half the background; equal
        // halves, as in 0x77, would make the text invisible.
        EXPECT_NE(inside(left) & 0x0F, inside(left) >> 4) << "text stands out from its background";
        EXPECT_NE(corner(left) & 0x0F, corner(left) >> 4) << "the frame stands out";
        // Column 2 holds the BOX window, so both added classes are compared with their common
        // base.
        EXPECT_EQ(inside(left), inside(2));
        EXPECT_EQ(corner(left), corner(2));
    }
}

TEST_P(AddedClass, ItsRowsHandlerTakesItsMessages) {
    WINDOW panel = MakeWindow(PANEL, nullptr, 2, 5, 4, 16, nullptr, app, nullptr, 0);
    ASSERT_NE(panel, nullptr);
    // A lower bound only, as making and showing a window may send more than two messages.
    EXPECT_GE(panelMessages, 2) << "made and shown";
    const int before = panelMessages;
    SendMsg(panel, HIDE_WINDOW, 0, 0);
    // Exactly one more: the message arrives once, and handling it sends the panel no others.
    EXPECT_EQ(panelMessages, before + 1);
    // The window keeps its own class, although its colours come from the base.
    EXPECT_EQ(GetClass(panel), PANEL);
}

INSTANTIATE_TEST_SUITE_P(Schemes, AddedClass,
                         ::testing::Values(Scheme{"Colour", 0}, Scheme{"Mono", 1}, Scheme{"Reverse", 2}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
