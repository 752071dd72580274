// A refused OK in a driver dialog leaves the choice as it was: after a typed
// text that no line equals, OK and then Cancel, the selection buffer holds
// the line last highlighted, or its earlier text when the list box never had
// the focus. And an index line with an empty fourth field offers no empty
// line that an empty choice could match.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "disks/driver_state.h"
#include "scenario/program_script.h"

using namespace scenario;
using testsupport::ProgramRun;
using testsupport::screenDump;

namespace {

constexpr const char* driverIndex =
    "# refused OK fixture\n"
    "0001;Adaptec AHA-1542; 3Com 3C509; Mitsumi LU005S\n"
    "0002; None; None; ATAPI IDE CD-ROM\n"
    "0003;BusLogic BT-946C; NE2000; None\n";

struct RefusedCase {
    const char* name;
    char menuLetter;
    const char* title;
    const char* refusal;
    bool highlight;        // Tab into the list box and down to its third line first
    const char* expected;  // the buffer after the refused OK and after Cancel
    std::int16_t index;    // kept from the first run's No answers
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

const char* bufferOf(char menuLetter) {
    switch (menuLetter) {
    case 's': return disks::driverChoices().selScsi.get();
    case 'e': return disks::driverChoices().selEth.get();
    default: return disks::driverChoices().selCD.get();
    }
}

std::int16_t indexOf(char menuLetter) {
    switch (menuLetter) {
    case 's': return disks::driverChoices().scsiIndex;
    case 'e': return disks::driverChoices().ethIndex;
    default: return disks::driverChoices().cdIndex;
    }
}

class RefusedOk : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOk, LeavesTheBufferAsItWasAndCancelKeepsIt) {
    const RefusedCase c = GetParam();
    FixtureCd cd(driverIndex);
    ProgramRun run;
    auto& t = run.term;
    // A first run reads the lists: no SCSI card, no Ethernet card (both
    // " None"), the CD-ROM dialog cancelled with its empty buffer.
    noCardsToCdRomDialog(t);
    cancelCdRomDialog(t);

    openDriverDialog(t, c.menuLetter);
    t.then([&] { ASSERT_TRUE(t.contains(c.title)) << screenDump(t); });
    if (c.highlight) {
        t.key(keys::TAB);
        t.key(keys::DOWN);
        t.key(keys::DOWN);
        t.key(keys::SHIFT_TAB);  // back to the edit box
    }
    for (int i = 0; i < 40; ++i) t.key(keys::BS);
    t.keys("Foo");
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains(c.title)) << "refused, the dialog stays" << screenDump(t);
        EXPECT_TRUE(statusShows(t, c.refusal)) << t.line(24);
        EXPECT_STREQ(bufferOf(c.menuLetter), c.expected) << "the refused text stays out of the buffer";
        EXPECT_EQ(indexOf(c.menuLetter), c.index);
    });
    t.key(keys::ESC);
    t.then([&] {
        EXPECT_FALSE(t.contains(c.title)) << screenDump(t);
        EXPECT_STREQ(bufferOf(c.menuLetter), c.expected);
        EXPECT_EQ(indexOf(c.menuLetter), c.index);
    });
    // Shown again as the choice when the dialog opens next.
    openDriverDialog(t, c.menuLetter);
    t.then([&] { EXPECT_TRUE(t.contains(c.title)) << screenDump(t); });
    t.key(keys::ESC);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, RefusedOk,
    ::testing::Values(
        RefusedCase{"ScsiHighlighted", 's', "Select Scsi Device", "You MUST enter a Scsi Device or None!", true,
                    "BusLogic BT-946C", 0},
        RefusedCase{"ScsiUntouchedList", 's', "Select Scsi Device", "You MUST enter a Scsi Device or None!",
                    false, " None", 0},
        RefusedCase{"EthernetHighlighted", 'e', "Select Ethernet Device",
                    "You MUST enter an Ethernet Device or None!", true, " NE2000", 0},
        RefusedCase{"EthernetUntouchedList", 'e', "Select Ethernet Device",
                    "You MUST enter an Ethernet Device or None!", false, " None", 0},
        RefusedCase{"CDRomHighlighted", 'c', "Select CD-Rom Device", "You MUST enter a CD-Rom Device or None!",
                    true, " None", -1},
        RefusedCase{"CDRomUntouchedList", 'c', "Select CD-Rom Device", "You MUST enter a CD-Rom Device or None!",
                    false, "", -1}),
    ByName{});

}  // namespace

namespace {

// A line whose fourth field is only its line end gives the CD-ROM list no
// empty line, so an untouched, empty CD-ROM field is refused and the run
// writes no floppy.
TEST(EmptyFourthField, GivesNoEmptyLineAndTheEmptyChoiceIsRefused) {
    FixtureCd cd("0000; None; None;\n0001; None; None; ATAPI\n");
    cd.tool();
    ProgramRun run;
    auto& t = run.term;
    noCardsToCdRomDialog(t);
    t.then([&] {
        ASSERT_TRUE(t.contains("Select CD-Rom Device")) << screenDump(t);
        EXPECT_EQ(fieldText(t, 3, 9, 72), " ATAPI") << screenDump(t);
        EXPECT_EQ(fieldText(t, 3, 10, 72), "") << "nothing after the one listed line";
    });
    t.key(keys::ENTER);
    t.then([&] {
        EXPECT_TRUE(t.contains("Select CD-Rom Device")) << "refused" << screenDump(t);
        EXPECT_TRUE(statusShows(t, "You MUST enter a CD-Rom Device or None!")) << t.line(24);
        EXPECT_EQ(disks::driverChoices().cdIndex, -1);
    });
    cancelCdRomDialog(t);
    quitProgram(t);
    EXPECT_EQ(run.run(), 0);
    EXPECT_FALSE(t.scriptExhausted());
    EXPECT_TRUE(cd.runs().empty()) << "no floppy written";
}

}  // namespace
