// Left and Right walk the menu titles round: from every title, in the
// focused menu bar and in an open pull-down, each arrow lands on its
// neighbour, and from either end on the title at the other end. The title
// reached is lit (its status text shows) and Enter opens its menu.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "kit/terminal/keys.h"
#include "support/scripted_run.h"

using testsupport::ProgramRun;
using testsupport::screenDump;
using testsupport::toMainScreen;

namespace {

struct Title {
    const char* name;
    int altKey;
    const char* status;
    const char* item;  // stands only in its pull-down
};

const std::array<Title, 3> titles{{
    {"File", keys::ALT_F, "Make Disks, Run Fips or Defrag. Go to DOS", "Run Defrag"},
    {"Drivers", keys::ALT_D, "Select Drivers to include in kernel", "Ethernet"},
    {"Help", keys::ALT_H, "Get help", "About..."},
}};

enum class Where { Bar, PullDown };

struct ArrowCase {
    Where where;
    int from;  // index of the title
    bool left;
};

std::string caseName(const ArrowCase& c) {
    return std::string(c.where == Where::Bar ? "Bar_" : "PullDown_") + titles[static_cast<std::size_t>(c.from)].name +
           (c.left ? "_Left" : "_Right");
}

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << caseName(c); }

std::vector<ArrowCase> allCases() {
    std::vector<ArrowCase> cases;
    for (Where where : {Where::Bar, Where::PullDown})
        for (int from = 0; from < 3; ++from)
            for (bool left : {true, false}) cases.push_back({where, from, left});
    return cases;
}

bool shows(const kit::ScriptedTerminal& t, const char* item) { return t.contains(item); }

class MenuArrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(MenuArrows, LandOnTheNeighbourRoundTheEnds) {
    const ArrowCase c = GetParam();
    const int n = static_cast<int>(titles.size());
    const Title& from = titles[static_cast<std::size_t>(c.from)];
    const Title& to = titles[static_cast<std::size_t>((c.from + (c.left ? n - 1 : 1)) % n)];
    ProgramRun run;
    toMainScreen(run.term);
    if (c.where == Where::Bar) {
        // F10 focuses the bar on its first title; Right walks to the one wanted.
        run.term.key(keys::F10);
        for (int i = 0; i < c.from; ++i) run.term.key(keys::RIGHT);
    } else {
        run.term.key(from.altKey);
    }
    run.term.then([&] {
        ASSERT_NE(run.term.line(24).find(from.status), std::string::npos) << screenDump(run.term);
    });
    run.term.key(c.left ? keys::LEFT : keys::RIGHT);
    run.term.then([&] {
        EXPECT_NE(run.term.line(24).find(to.status), std::string::npos)
            << "no status text of " << to.name << screenDump(run.term);
        if (c.where == Where::PullDown) {
            EXPECT_TRUE(shows(run.term, to.item)) << to.name << " not open" << screenDump(run.term);
        }
    });
    if (c.where == Where::Bar) {
        run.term.key(keys::ENTER);
        run.term.then([&] { EXPECT_TRUE(shows(run.term, to.item)) << to.name << " not open" << screenDump(run.term); });
    }
    for (const Title& other : titles) {
        if (&other == &to) continue;
        run.term.then([&] { EXPECT_FALSE(shows(run.term, other.item)) << other.name << " open" << screenDump(run.term); });
    }
    run.term.quit();
    EXPECT_EQ(run.run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Titles, MenuArrows, ::testing::ValuesIn(allCases()),
                         [](const auto& p) { return caseName(p.param); });

}  // namespace
