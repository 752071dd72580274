// Delays in a terminfo capability's text: dropped where the terminal needs
// none, told apart when one is mandatory.
#include <gtest/gtest.h>

#include <string_view>

#include "kit/terminal/terminfo.h"

namespace {

struct DelayCase {
    const char* name;
    std::string_view value;
    std::string_view without;
    bool mandatory;
};

// A delay is "$<", a number with an optional decimal, then optional "*" and "/", then ">".
// Anything else stays as text, and the search goes on behind it: "$<x>$<4>" loses only its second
// half.
const DelayCase delayCases[] = {
    {"None", "\x1b[m", "\x1b[m", false},
    {"Trailing", "\x1b[m\x0f$<2>", "\x1b[m\x0f", false},
    {"Leading", "$<5>\x1b[H", "\x1b[H", false},
    {"Several", "\x1b[J$<50>x$<2*>", "\x1b[Jx", false},
    {"Decimal", "\x1b[K$<1.5>", "\x1b[K", false},
    {"Mandatory", "\x07$<20/>", "\x07", true},
    {"MandatoryPerLine", "\x1b[L$<3*/>", "\x1b[L", true},
    {"NotADelay", "$<abc>", "$<abc>", false},
    {"Unclosed", "\x1b[m$<2", "\x1b[m$<2", false},
    {"EmptyBrackets", "$<>", "$<>", false},
    {"DollarAlone", "cost $5", "cost $5", false},
    {"DelayAfterText", "$<x>$<4>", "$<x>", false},
    {"Empty", "", "", false},
};

class Delays : public testing::TestWithParam<DelayCase> {};

TEST_P(Delays, AreDroppedAndMandatoryOnesTold) {
    const DelayCase& c = GetParam();
    EXPECT_EQ(kit::terminfo::withoutDelays(c.value), c.without);
    EXPECT_EQ(kit::terminfo::hasMandatoryDelay(c.value), c.mandatory);
}

INSTANTIATE_TEST_SUITE_P(Capabilities, Delays, testing::ValuesIn(delayCases),
                         [](const testing::TestParamInfo<DelayCase>& p) { return std::string(p.param.name); });

}  // namespace
