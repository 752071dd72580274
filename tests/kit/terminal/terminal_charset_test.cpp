// UTF-8 or not, from the locale names of the environment.
#include <gtest/gtest.h>

#include "kit/terminal/terminal_charset.h"

namespace {

struct CharsetCase {
    const char* name;
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
};

// The codeset is what stands between the dot and any @: "utf8" and "UTF-8" both count, "UTF-16"
// does not, and a modifier alone, as in "de_DE@euro", names none.
const CharsetCase charsetCases[] = {
    {"NothingSet", "", "", "", false},
    {"LangUtf8", "", "", "en_US.UTF-8", true},
    {"LangLowerNoDash", "", "", "en_US.utf8", true},
    {"LangCUtf8", "", "", "C.UTF-8", true},
    {"LangWithModifier", "", "", "de_DE.UTF-8@euro", true},
    {"LangLatin1", "", "", "de_DE.ISO-8859-1", false},
    {"LangNoCodeset", "", "", "de_DE", false},
    {"LangModifierOnly", "", "", "de_DE@euro", false},
    {"LangPosix", "", "", "POSIX", false},
    {"LangUtf16IsNot", "", "", "en_US.UTF-16", false},
    {"CtypeOverLang", "", "C", "en_US.UTF-8", false},
    {"CtypeUtf8OverC", "", "C.UTF-8", "C", true},
    {"AllOverEverything", "C", "en_US.UTF-8", "en_US.UTF-8", false},
    {"AllUtf8", "C.UTF-8", "C", "C", true},
    {"EmptyAllPassesOn", "", "", "fr_FR.UTF-8", true},
    {"EucJp", "", "", "ja_JP.eucJP", false},
};

class Charset : public testing::TestWithParam<CharsetCase> {};

// An empty name counts as unset and passes the choice on; the first non-empty one of lcAll,
// lcCtype and lang decides alone. In CtypeOverLang, lcCtype "C" gives false although lang is
// "en_US.UTF-8".
TEST_P(Charset, FollowsTheFirstLocaleNameSet) {
    const CharsetCase& c = GetParam();
    EXPECT_EQ(kit::charsetIsUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8);
}

// The name field becomes the test's suffix, so it must be unique in the table and hold no spaces
// or dashes.
INSTANTIATE_TEST_SUITE_P(Names, Charset, testing::ValuesIn(charsetCases),
                         [](const testing::TestParamInfo<CharsetCase>& p) { return std::string(p.param.name); });

}  // namespace
