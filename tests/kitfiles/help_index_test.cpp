// The topic index built from real help files, the same in both forms: names,
// header lines, sizes, the end of the index, look-up rules, and the points
// where a file is not as it should be.
#include "kitfiles/help_index.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kitfiles/help_files.h"

namespace kitfiles {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// HelpForm itself; in the unnamed namespace below, a failed comparison of forms would print a raw
// value instead of a word.
void PrintTo(HelpForm form, std::ostream* os) {
    *os << (form == HelpForm::PlainText ? "plain text" : form == HelpForm::Compressed ? "compressed" : "none");
}
}  // namespace kitfiles

namespace {

using kitfiles::HelpForm;
using kitfiles::HelpIndex;
using kitfiles::HelpReader;
using kitfiles::HelpTopic;
using testfixture::TempDir;

// Each test runs on the plain-text form and on the compressed form.
class HelpIndexTest : public ::testing::TestWithParam<HelpForm> {
protected:
    // Writes text in the form under test and builds the index from it.
    HelpIndex& load(const std::string& plain) {
        // The encoder codes the bytes it is given, so comment lines and carriage returns are taken
        // out first. That lets one plain text, comments included, give the same expected topics in
        // both forms.
        const std::string base = GetParam() == HelpForm::PlainText
                                     ? helptest::writePlain(dir_, plain)
                                     : helptest::writeCoded(dir_, helptest::codedTextOf(plain));
        // A function that returns a value can't use ASSERT_TRUE, so a failed load is reported and
        // the test goes on. The reference returned is to the fixture's one index: a second load in
        // a test changes what an earlier reference sees.
        EXPECT_TRUE(index_.load(base));
        return index_;
    }
    // The title line and text lines of a topic as the help window reads them.
    std::vector<std::string> linesOf(const HelpTopic& topic) {
        HelpReader reader;
        // Opening the base path must find the form under test, or the parameterised run would
        // prove nothing about it.
        EXPECT_EQ(reader.open(index_.basePath()), GetParam());
        EXPECT_TRUE(reader.moveTo(topic.position));
        std::vector<std::string> lines;
        // The first line is taken whatever it starts with, as it is the title; after that a line
        // starting with '<' ends the topic. That line has been read by then, which does no harm
        // because the reader is local.
        char line[kitfiles::helpLineSize];
        while (reader.nextLine(line) && (lines.empty() || line[0] != '<')) lines.emplace_back(line);
        return lines;
    }

    // Declared before the index, so the directory is destroyed after it.
    TempDir dir_;
    HelpIndex index_;
};

INSTANTIATE_TEST_SUITE_P(BothForms, HelpIndexTest,
                         ::testing::Values(HelpForm::PlainText, HelpForm::Compressed),
                         [](const auto& param) { return param.param == HelpForm::PlainText ? "Plain" : "Compressed"; });

TEST_P(HelpIndexTest, TopicsWithHeadersSizesAndPositions) {
    const HelpIndex& index = load(
        "ignored before the first topic\n"
        "; a comment\n"
        "<First> whatever follows is ignored\n"
        "[>>]<Second>\n"
        "First title\n"
        "one\n"
        "See [..Menus]<MenuTopic> here\n"
        "three, the longest line\n"
        "<Second>\n"
        "[<<]<Old>\n"
        "[>>]<Third>\n"
        "[<<] <First> later line wins\n"
        "[?? an unknown header line ends the header and is dropped\n"
        "Second title\n"
        "<Third>\n"
        "Title only\n");
    ASSERT_EQ(index.size(), 3u);
    const HelpTopic* first = index.find("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->prevName, "");
    EXPECT_EQ(first->nextName, "Second");
    // The title is not counted, only the three lines below it.
    EXPECT_EQ(first->lineCount, 3);
    // The link line is 29 characters as written, yet the width comes from "three, the longest
    // line": 23 characters and one more for the newline. Link markup therefore doesn't count in
    // full.
    EXPECT_EQ(first->width, 24);
    EXPECT_EQ(first->window, nullptr);
    EXPECT_EQ(linesOf(*first), (std::vector<std::string>{"First title\n", "one\n",
                                                         "See [..Menus]<MenuTopic> here\n",
                                                         "three, the longest line\n"}));
    const HelpTopic* second = index.find("Second");
    ASSERT_NE(second, nullptr);
    // Two [<<] lines are given: the later replaces "Old", and the space before its <First> is
    // accepted.
    EXPECT_EQ(second->prevName, "First");
    EXPECT_EQ(second->nextName, "Third");
    EXPECT_EQ(second->lineCount, 0);
    EXPECT_EQ(linesOf(*second), std::vector<std::string>{"Second title\n"});
    const HelpTopic* third = index.find("Third");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(linesOf(*third), std::vector<std::string>{"Title only\n"});
}

TEST_P(HelpIndexTest, LookUpByCaseAndWildcardFirstMatchWins) {
    const HelpIndex& index = load(
        "<id_ok>\nlower case\n"
        "<ID_?" "?>\nwildcard\n"
        "<Same>\nfirst same\na line\n"
        "<Same>\nsecond same\n");
    // ID_OK fits both id_ok and the wildcard name, so file order decides. ID_DOS fits neither,
    // since each ? stands for exactly one character.
    ASSERT_NE(index.find("ID_OK"), nullptr);
    EXPECT_EQ(index.find("ID_OK")->name, "id_ok");
    ASSERT_NE(index.find("ID_NO"), nullptr);
    EXPECT_EQ(index.find("ID_NO")->name, "ID_?" "?");
    EXPECT_EQ(index.find("ID_DOS"), nullptr);
    ASSERT_NE(index.find("same"), nullptr);
    // One text line identifies the first <Same>; the second has none.
    EXPECT_EQ(index.find("same")->lineCount, 1);
    EXPECT_EQ(index.find("Missing"), nullptr);
}

TEST_P(HelpIndexTest, EndLineAndEndOfFileEndTheIndex) {
    const HelpIndex& index = load("<A>\nA title\ntext\n<end> of the help\n<B>\nnever found\n");
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.find("A")->lineCount, 1);  // "<end>" is not A's text
    EXPECT_EQ(index.find("B"), nullptr);
    // With no end line, the end of the file closes the last topic and its text line still counts.
    EXPECT_EQ(load("<C>\nC title\nlast\n").find("C")->lineCount, 1);
    EXPECT_EQ(index.find("A"), nullptr);  // the reload discarded A
}

TEST_P(HelpIndexTest, NameLineWithoutCloseNamesNothing) {
    // Its lines belong to no topic; the next topic is whole.
    const HelpIndex& index = load("<Broken\nBroken title\ntext\n<Good>\nGood title\ntext\n");
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.find("Broken"), nullptr);
    ASSERT_NE(index.find("Good"), nullptr);
    EXPECT_EQ(linesOf(*index.find("Good")).front(), "Good title\n");
}

TEST_P(HelpIndexTest, HeaderLineWithoutCloseNamesNoTopic) {
    const HelpIndex& index = load("<A>\n[>>]<B>\n[>>]<B\n[<<]none\nA title\n");
    ASSERT_NE(index.find("A"), nullptr);
    // The unclosed [>>]<B clears the "B" set by the line before it. Both malformed lines still
    // belong to the header, so the title is found after them.
    EXPECT_EQ(index.find("A")->nextName, "");  // the later line counts, and names none
    EXPECT_EQ(index.find("A")->prevName, "");
    EXPECT_EQ(linesOf(*index.find("A")).front(), "A title\n");
}

TEST_P(HelpIndexTest, TopicEndingRightAfterItsNameIsLeftOut) {
    // The next topic's name line is never taken for a title.
    const HelpIndex& index = load("<Empty>\n<Next>\n[<<]<Empty>\nNext title\n<Header only>\n[>>]<Next>\n<Last>\n");
    EXPECT_EQ(index.find("Empty"), nullptr);
    EXPECT_EQ(index.find("Header only"), nullptr);
    EXPECT_EQ(index.find("Last"), nullptr);
    ASSERT_NE(index.find("Next"), nullptr);
    // The link keeps its name although Empty is not in the index: loading doesn't check that a
    // neighbour exists.
    EXPECT_EQ(index.find("Next")->prevName, "Empty");
    EXPECT_EQ(linesOf(*index.find("Next")).front(), "Next title\n");
    EXPECT_EQ(index.size(), 1u);
}

TEST_P(HelpIndexTest, LongLinesAreCutAndTheirRestStartsNoTopic) {
    // The 170 letters push <Hidden> past the line buffer. The other long line, 158 brackets and a
    // newline, makes 159 characters and opens links that never close.
    const std::string longLine = std::string(170, 'w') + "<Hidden>\n";
    const HelpIndex& index = load("<A>\nA title\n" + longLine + std::string(158, '[') + "\n<B>\nB title\n");
    ASSERT_NE(index.find("A"), nullptr);
    EXPECT_EQ(index.find("Hidden"), nullptr);
    // One for each long line: a cut line's rest must not come back as a line of its own.
    EXPECT_EQ(index.find("A")->lineCount, 2);
    EXPECT_EQ(index.find("A")->width, 159);
    EXPECT_NE(index.find("B"), nullptr);
}

TEST_P(HelpIndexTest, FileWithoutTopics) {
    // load also expects success here, so a file that opens but holds no topics is not a failure,
    // unlike a missing file.
    HelpIndex& index = load("no topic at all\n;<Commented>\n");
    EXPECT_TRUE(index.empty());
    index.clear();
    EXPECT_TRUE(index.empty());
}

TEST(HelpIndexFile, NoHelpFileLeavesTheIndexEmpty) {
    TempDir dir;
    HelpIndex index;
    // Nothing was written beside this base path, so neither form can be found.
    EXPECT_FALSE(index.load(dir.file(helptest::appName)));
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find("Tolvane Disk Utility"), nullptr);
}

}  // namespace
