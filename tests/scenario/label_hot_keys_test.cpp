// Each label's hot key takes the typing to the field the label names, in
// every dialog with labelled fields, wherever the focus stood before: the
// letter typed next stands in that field and in no other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/program_script.h"

namespace scenario {
namespace {

using testsupport::ProgramRun;
using testsupport::screenDump;

struct Field {
    const char* label;  // as shown, without its "~"
    int width;
};

constexpr Field floppyField{"Floppy Drive:", 4};
constexpr Field cdRomField{"CD-Rom Drive:", 4};
constexpr Field dosPathField{"Dos Path:", 23};

enum class Dialog { SelectDrives, DosInfo };

struct HotKeyCase {
    const char* name;
    Dialog dialog;
    int tabs;  // from the first field, before the hot key
    char letter;
    Field target;
};

void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name; }

const std::vector<HotKeyCase> hotKeyCases{
    {"FloppyFromFloppy", Dialog::SelectDrives, 0, 'f', floppyField},
    {"CdRomFromFloppy", Dialog::SelectDrives, 0, 'c', cdRomField},
    {"FloppyFromCdRom", Dialog::SelectDrives, 1, 'f', floppyField},
    {"CdRomFromCdRom", Dialog::SelectDrives, 1, 'c', cdRomField},
    {"FloppyFromOk", Dialog::SelectDrives, 2, 'f', floppyField},
    {"CdRomFromOk", Dialog::SelectDrives, 2, 'c', cdRomField},
    {"FloppyFromCancel", Dialog::SelectDrives, 3, 'f', floppyField},
    {"DosPathFromDosPath", Dialog::DosInfo, 0, 'd', dosPathField},
    {"DosPathFromOk", Dialog::DosInfo, 1, 'd', dosPathField},
    {"DosPathFromCancel", Dialog::DosInfo, 2, 'd', dosPathField},
};

// The edit box 14 columns right of its label's first letter, as the tables
// place them.
std::string fieldAfter(const kit::ScriptedTerminal& t, const Field& f) {
    const auto [x, y] = t.find(f.label);
    if (x < 0) return "(no label " + std::string(f.label) + ")";
    return fieldText(t, x + 14, y, f.width);
}

class LabelHotKey : public ::testing::TestWithParam<HotKeyCase> {};

TEST_P(LabelHotKey, TakesTheTypingToItsOwnField) {
    const HotKeyCase& c = GetParam();
    ProgramRun run;
    auto& t = run.term;
    std::vector<Field> fields;
    if (c.dialog == Dialog::SelectDrives) {
        acceptIntro(t);
        fields = {floppyField, cdRomField};
    } else {
        toMainScreen(t);
        t.key(keys::ALT_F);
        t.keys("d");        // Run Defrag: the warning first,
        t.key(keys::ENTER);  // then the DOS directory is asked for
        fields = {dosPathField};
    }
    for (int i = 0; i < c.tabs; ++i) t.key(keys::TAB);
    t.key(keys::altKey(c.letter));
    t.keys("X");
    t.then([&] {
        for (const Field& f : fields) {
            const bool isTarget = std::string(f.label) == c.target.label;
            EXPECT_EQ(fieldAfter(t, f), isTarget ? "X" : "") << f.label << screenDump(t);
        }
    });
    t.quit();
    EXPECT_EQ(run.run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelHotKey, ::testing::ValuesIn(hotKeyCases), ByName{});

}  // namespace
}  // namespace scenario
