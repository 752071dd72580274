// Help names, measured widths and the parsing of a text line's links.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kitfiles/help_index.h"

namespace {

using kitfiles::helpNamesMatch;
using kitfiles::measuredWidth;
using kitfiles::parseHelpLine;

TEST(HelpNames, CaseAndWildcardRules) {
    struct Case {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"id_ok", "ID_OK", true},   {"ID_??", "ID_OK", true},  {"ID_??", "ID_DOS", false},
        {"ID_OK", "ID_??", true},   {"abc", "ABD", false},     {"", "", true},
        {"a", "", false},           {"[", "{", false},         {"\xC4", "\xE4", false},
        {"Tolvane Disk Utility", "TOLVANE DISK UTILITY", true},
    };
    for (const Case& c : cases) EXPECT_EQ(helpNamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
}

// The width counts the newline, leaves out each closed <group> and takes 4 off for each '['. The
// first line has 30 characters, less 11 for "<MenuTopic>" and 4 for the bracket, which gives 15.
// The subtraction has no floor: "[[[[\n" gives 5 - 16 = -11.
TEST(HelpWidth, MeasuredWidthRule) {
    struct Case {
        const char* line;
        int width;
    } cases[] = {
        {"See [..Menus]<MenuTopic> here\n", 15},
        {"\n", 1},
        {"plain\n", 6},
        {"[ not a link\n", 9},           // every '[' counts
        {"a <group> b\n", 5},
        {"a <unclosed\n", 12},
        {"<one><two>x\n", 2},
        {"[[[[\n", -11},
    };
    for (const Case& c : cases) EXPECT_EQ(measuredWidth(c.line), c.width) << c.line;
}

TEST(HelpLinks, CrossReferenceExample) {
    const auto parsed = parseHelpLine("See [..Menus]<MenuTopic> here", 3);
    EXPECT_EQ(parsed.shown, "See \xAEMenus\xAF here");
    std::string visible = parsed.shown;
    // The marker bytes 0xAE and 0xAF take no column on screen, so they go before the text is
    // compared with the measured width, which is one more for the newline.
    std::erase_if(visible, [](char c) { return c == '\xAE' || c == '\xAF'; });
    EXPECT_EQ(visible, "See Menus here");
    EXPECT_EQ(measuredWidth("See [..Menus]<MenuTopic> here\n"), static_cast<int>(visible.size()) + 1);
    ASSERT_EQ(parsed.links.size(), 1u);
    const auto& link = parsed.links[0];
    EXPECT_EQ(link.line, 3);
    // Columns are zero-based, inclusive and counted without the markers: 'M' stands at 4 and 's'
    // at 8.
    EXPECT_EQ(link.firstColumn, 4);
    EXPECT_EQ(link.lastColumn, 8);
    EXPECT_EQ(link.kind, '.');
    EXPECT_EQ(link.target, "MenuTopic");
}

struct LinkCase {
    const char* name;
    std::string line;
    std::string shown;
    std::vector<std::tuple<int, int, char, std::string>> links;  // first, last column, kind, target
};

TEST(HelpLinks, LinkShapes) {
    const std::string longTarget(60, 't');
    // Link text without characters ends one column before it starts, hence {1, 0}. A target goes
    // to the closed links still waiting for one: in "[..A] [..B<T>]<U>" T belongs to A alone,
    // because B is still open there.
    const LinkCase cases[] = {
        {"definition", "a [*xterm]<Def> b", "a \xAEterm\xAF b", {{2, 5, '*', "Def"}}},
        {"bracket not a link", "[x] and [", "[x] and [", {}},
        {"kind at the very end", "text [.", "text [.", {}},
        {"never closed", "[..open <T>", "[..open <T>", {}},
        {"no target: plain text", "[..Menus] here", "Menus here", {}},
        {"target never closed", "[..Menus]<Menu", "Menus<Menu", {}},
        {"text before the target", "[..A] b <T>c", "\xAE" "A\xAF b c", {{0, 0, '.', "T"}}},
        {"two links", "[..A]<X>-[*.B]<Y>", "\xAE" "A\xAF-\xAE" "B\xAF", {{0, 0, '.', "X"}, {2, 2, '*', "Y"}}},
        {"hidden char is ']'", "[.]M]<T>", "\xAEM\xAF", {{0, 0, '.', "T"}}},
        {"empty link text", "x[..]<T>y", "x\xAE\xAFy", {{1, 0, '.', "T"}}},
        {"target cut to 49", "[..L]<" + longTarget + ">", "\xAEL\xAF", {{0, 0, '.', std::string(49, 't')}}},
        {"shared target", "[..A] [..B]<T>", "\xAE" "A\xAF \xAE" "B\xAF", {{0, 0, '.', "T"}, {2, 2, '.', "T"}}},
        {"target inside the next link", "[..A] [..B<T>]<U>", "\xAE" "A\xAF \xAE" "B\xAF",
         {{0, 0, '.', "T"}, {2, 2, '.', "U"}}},
        {"colour codes as text", "\xAEq\xAF", "<q>", {}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseHelpLine(c.line, 0);
        EXPECT_EQ(parsed.shown, c.shown);
        // The count has to stop the test when it differs, as the loop below indexes both lists.
        ASSERT_EQ(parsed.links.size(), c.links.size());
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            const auto& [first, last, kind, target] = c.links[i];
            EXPECT_EQ(parsed.links[i].firstColumn, first);
            EXPECT_EQ(parsed.links[i].lastColumn, last);
            EXPECT_EQ(parsed.links[i].kind, kind);
            EXPECT_EQ(parsed.links[i].target, target);
        }
    }
}

}  // namespace
