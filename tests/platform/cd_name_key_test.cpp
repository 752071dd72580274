// The key a name on a CD image is found by, whatever form the name is given in.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/dos_names.h"

namespace {

struct KeyCase {
    std::string_view name;
    std::string_view key;
};

constexpr KeyCase keyCases[] = {
    {"images/1.00/boot0001.img", "IMAGES/1.00/BOOT0001.IMG"},
    {"\\DOS\\RAWRITE.EXE;1", "DOS/RAWRITE.EXE"},
    {"README.;1", "README"},
    {"EMPTY.", "EMPTY"},
    {"name;v1", "NAME;V1"},             // not a version: kept
    {"vers;.", "VERS"},                 // the dot off bares a version
    {"a;1;2", "A"},
    {"x.;1.", "X"},
    {"..;1/a", "A"},
    {"a//b/./c/", "A/B/C"},
    {"a/b/../c", "A/C"},
    {"a\\..\\..\\b", "B"},               // never above the root
    {"a/..", ""},
    {"..", ""},
    {"a/b/../../..", ""},
    {"Mixed.Case/äb", "MIXED.CASE/äB"},  // ASCII letters only
    {"", ""},
};

TEST(CdNameKey, IsUpperCaseComponentsWithoutVersionsOrDots) {
    for (const KeyCase& c : keyCases) EXPECT_EQ(platform::cdNameKey(c.name), c.key) << "name: " << c.name;
}

// A key given as a name finds what it was made from.
TEST(CdNameKey, IsItsOwnKey) {
    for (const KeyCase& c : keyCases) {
        const std::string key = platform::cdNameKey(c.name);
        EXPECT_EQ(platform::cdNameKey(key), key) << "name: " << c.name;
    }
}

}  // namespace
