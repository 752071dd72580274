/*
 * Drives the doubly linked selection list through scripted steps and checks answers, links, cursor
 * and heap balance. A table row appends its texts, runs its steps on that one list through run,
 * and then has entries read the links in both directions. The tests after the table cover what a
 * row cannot express: a failing node request, release by the destructor, and copied texts, for
 * which the caller claims a block before the append. In each of them an entry counts as two heap
 * blocks, its text and its node.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "case_name.h"
#include "disks/selection_list.h"
#include "platform/heap.h"

namespace {

using platform::HeapBlock;

// Stands for a null pointer in wanted and actual answers, so that both compare as texts; an entry
// with this very text could not be told from null.
constexpr std::string_view null = "(null)";

// Makes a text block of the kind listAppend takes over. The text may have at most 255 characters,
// as the end mark needs one of the 256 bytes; the mark is written by hand because a string_view
// need not have one.
HeapBlock heapText(std::string_view text) {
    HeapBlock block = platform::heapTake(256);
    std::memcpy(block.get(), text.data(), text.size());
    block.get()[text.size()] = '\0';
    return block;
}

std::string shown(const char* text) { return text ? std::string(text) : std::string(null); }

enum class Op { First, Last, Next, Previous, Delete, IsEmpty, FreeAll, Append };

struct Step {
    Op op;
    std::string_view want;    // a text, "(null)", or "1"/"0" for the truth values
    std::string_view arg{};   // the text to append
};

struct ListCase {
    const char* name;
    std::vector<std::string_view> appended;  // set-up: appended in order
    std::vector<Step> steps;
    std::vector<std::string_view> after;     // entries from head to tail afterwards
    std::string_view cursor;                 // text under the cursor afterwards
};
[[maybe_unused]] void PrintTo(const ListCase& row, std::ostream* out) { *out << row.name; }

std::string run(disks::SelectionList& list, const Step& step) {
    switch (step.op) {
    // The list functions are found through the namespace of their argument, so they need no
    // disks:: here.
    case Op::First: return shown(listFirst(&list));
    case Op::Last: return shown(listLast(&list));
    case Op::Next: return shown(listNext(&list));
    case Op::Previous: return shown(listPrevious(&list));
    case Op::Delete: return std::to_string(listDeleteCurrent(&list));
    case Op::IsEmpty: return std::to_string(listIsEmpty(&list));
    // Gives no answer of its own, so its steps want an empty text.
    case Op::FreeAll: listFreeAll(&list); return "";
    case Op::Append: {
        HeapBlock text = heapText(step.arg);
        // On success the list has taken the block over; on failure text still holds it, and it
        // goes when text does.
        return std::to_string(listAppend(&list, text));
    }
    }
    return "?";
}

// The entries by the links, checked in both directions.
std::vector<std::string> entries(const disks::SelectionList& list) {
    std::vector<std::string> forward, backward;
    // Follows the links directly and not through listFirst and listNext, which would move the
    // cursor that the table test checks afterwards.
    const disks::SelectionNode* last = nullptr;
    for (const disks::SelectionNode* n = list.head; n; n = n->next) {
        EXPECT_EQ(n->prev, last);
        forward.emplace_back(n->text);
        last = n;
    }
    EXPECT_EQ(list.tail, last);
    for (const disks::SelectionNode* n = list.tail; n; n = n->prev)
        backward.emplace(backward.begin(), n->text);
    EXPECT_EQ(forward, backward);
    return forward;
}

// The cursor rules behind the rows: an append puts it on the new entry; listNext past the tail
// makes it null, and it stays null until listFirst or an append sets it again; listPrevious at the
// head answers null but keeps it there. listDeleteCurrent answers 1 while entries remain, and 0
// once the list is empty or when there is no cursor. Deleting B from A, B, C moves the cursor to
// C; deleting the tail C moves it back to B.
const std::vector<ListCase> listCases = {
    {"EmptyListAnswersNullAndZero",
     {},
     {{Op::First, null}, {Op::Last, null}, {Op::Next, null}, {Op::Previous, null},
      {Op::Delete, "0"}, {Op::IsEmpty, "1"}, {Op::FreeAll, ""}, {Op::IsEmpty, "1"}},
     {}, null},
    {"WalkReturnsEntriesThenNullAndStaysNull",
     {"A", "B", "C"},
     {{Op::First, "A"}, {Op::Next, "B"}, {Op::Next, "C"}, {Op::Next, null}, {Op::Next, null},
      {Op::Previous, null}, {Op::First, "A"}},
     {"A", "B", "C"}, "A"},
    {"AfterAppendNextIsNull", {"A", "B", "C"}, {{Op::Next, null}}, {"A", "B", "C"}, null},
    {"AfterAppendPreviousIsEntryBefore", {"A", "B", "C"}, {{Op::Previous, "B"}}, {"A", "B", "C"}, "B"},
    {"PreviousOnFirstKeepsCursorThere",
     {"A", "B", "C"},
     {{Op::First, "A"}, {Op::Previous, null}, {Op::Previous, null}, {Op::Next, "B"}},
     {"A", "B", "C"}, "B"},
    {"WalkBackwardsFromLast",
     {"A", "B", "C"},
     {{Op::Last, "C"}, {Op::Previous, "B"}, {Op::Previous, "A"}, {Op::Previous, null}},
     {"A", "B", "C"}, "A"},
    {"DeleteOnlyEntryEmptiesTheList",
     {"A"},
     {{Op::Delete, "0"}, {Op::IsEmpty, "1"}, {Op::First, null}, {Op::Append, "1", "X"},
      {Op::First, "X"}, {Op::Next, null}},
     {"X"}, null},
    {"DeleteFirstMovesToFormerSecond",
     {"A", "B", "C"},
     {{Op::First, "A"}, {Op::Delete, "1"}, {Op::First, "B"}},
     {"B", "C"}, "B"},
    {"DeleteLastMovesToNewLast", {"A", "B", "C"}, {{Op::Last, "C"}, {Op::Delete, "1"}, {Op::Next, null}},
     {"A", "B"}, null},
    {"DeleteRightAfterAppendStandsOnNewLast", {"A", "B", "C"}, {{Op::Delete, "1"}}, {"A", "B"}, "B"},
    {"DeleteMiddleMovesToFormerThird",
     {"A", "B", "C"},
     {{Op::First, "A"}, {Op::Next, "B"}, {Op::Delete, "1"}},
     {"A", "C"}, "C"},
    {"DeleteMiddleRelinksBothWays",
     {"A", "B", "C"},
     {{Op::First, "A"}, {Op::Next, "B"}, {Op::Delete, "1"}, {Op::Previous, "A"}, {Op::Next, "C"}},
     {"A", "C"}, "C"},
    {"DeleteFromTheEndUntilEmpty", {"A", "B"}, {{Op::Delete, "1"}, {Op::Delete, "0"}, {Op::IsEmpty, "1"}},
     {}, null},
    {"DeleteWithoutCursorChangesNothing",
     {"A", "B"},
     {{Op::Next, null}, {Op::Delete, "0"}},
     {"A", "B"}, null},
    {"DeleteFromFrontUntilEmpty",
     {"A", "B", "C"},
     {{Op::First, "A"}, {Op::Delete, "1"}, {Op::Delete, "1"}, {Op::Delete, "0"}, {Op::IsEmpty, "1"}},
     {}, null},
    {"FreeAllEmptiesTheList",
     {"A", "B", "C"},
     {{Op::FreeAll, ""}, {Op::IsEmpty, "1"}, {Op::First, null}, {Op::Last, null}, {Op::Next, null}},
     {}, null},
    {"SameTextTwiceIsStoredTwice", {"A", "A"}, {{Op::First, "A"}, {Op::Next, "A"}, {Op::Next, null}},
     {"A", "A"}, null},
    {"AppendAfterFinishedWalkPutsCursorOnNewEntry",
     {"A"},
     {{Op::Next, null}, {Op::Append, "1", "B"}, {Op::Previous, "A"}},
     {"A", "B"}, "A"},
};

class SelectionListCases : public testing::TestWithParam<ListCase> {};

TEST_P(SelectionListCases, GivesResultsEntriesAndCursor) {
    const ListCase& c = GetParam();
    const long heapBefore = platform::heapOutstanding();
    {
        disks::SelectionList list;
        disks::listInit(&list);
        for (std::string_view text : c.appended) {
            HeapBlock block = heapText(text);
            ASSERT_EQ(disks::listAppend(&list, block), 1);
            EXPECT_FALSE(block) << "the list takes the text over";
        }
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(run(list, c.steps[i]), c.steps[i].want) << "step " << i;

        EXPECT_EQ(entries(list), std::vector<std::string>(c.after.begin(), c.after.end()));
        EXPECT_EQ(disks::listIsEmpty(&list), c.after.empty() ? 1 : 0);
        // Head and tail must be null together, or appends and walks from the two ends would
        // disagree about whether the list is empty.
        EXPECT_EQ(list.head == nullptr, list.tail == nullptr);
        EXPECT_EQ(shown(list.current ? list.current->text : nullptr), c.cursor);
    }
    // Checked after the list's scope has ended, so it covers what the destructor releases as well
    // as the steps.
    EXPECT_EQ(platform::heapOutstanding(), heapBefore) << "every node and text released";
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionListCases, testing::ValuesIn(listCases),
                         disks_test::CaseName{});

TEST(SelectionList, FailedNodeLeavesTextWithCallerAndListUnchanged) {
    const long heapBefore = platform::heapOutstanding();
    {
        disks::SelectionList list;
        disks::listInit(&list);
        HeapBlock a = heapText("A");
        ASSERT_EQ(disks::listAppend(&list, a), 1);
        HeapBlock b = heapText("B");
        char* const bText = b.get();

        // The text block of B is already taken, so the first request from here on is the node.
        platform::heapFailAt(1);
        EXPECT_EQ(disks::listAppend(&list, b), 0);
        platform::heapFailAt(0);

        EXPECT_EQ(b.get(), bText) << "the text stays the caller's";
        EXPECT_STREQ(b.get(), "B");
        EXPECT_EQ(entries(list), std::vector<std::string>{"A"});
        ASSERT_NE(list.current, nullptr);
        EXPECT_STREQ(list.current->text, "A");
    }
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

TEST(SelectionList, DestructorReleasesEverything) {
    const long heapBefore = platform::heapOutstanding();
    {
        // Not passed through listInit, so a freshly constructed list must be usable as it is.
        disks::SelectionList list;
        for (std::string_view text : {"A", "B", "C"}) {
            HeapBlock block = heapText(text);
            ASSERT_EQ(disks::listAppend(&list, block), 1);
        }
        EXPECT_EQ(platform::heapOutstanding(), heapBefore + 6);
    }
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

// Copies kept in the list's store: more entries than one block of the store
// holds, texts of every length up to a field's, heap texts among them, and
// deletions whose nodes are used again; each entry counts as two blocks.
TEST(SelectionList, CopiedTextsKeepTheirOrderAndCountAsTwoBlocksEach) {
    const long heapBefore = platform::heapOutstanding();
    std::vector<std::string> want;
    {
        disks::SelectionList list;
        disks::listInit(&list);
        for (int i = 0; i < 5000; ++i) {
            // The longest texts have 4 digits and 249 x's, 253 characters, which with the end mark
            // still fit the 256 bytes of heapText.
            std::string text = std::to_string(i) + std::string(static_cast<std::size_t>(i % 250), 'x');
            if (i % 7 == 0) {
                HeapBlock block = heapText(text);
                ASSERT_EQ(disks::listAppend(&list, block), 1);
            } else {
                // The claim stands for the text's block in the heap count; listAppendCopy takes it
                // over on success and adds the node as the second.
                ASSERT_TRUE(platform::heapClaim());
                ASSERT_EQ(disks::listAppendCopy(&list, text), 1);
            }
            want.push_back(std::move(text));
        }
        EXPECT_EQ(entries(list), want);
        EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * 5000);
        // The first entry goes, then one appended in its place comes last.
        disks::listFirst(&list);
        // Entry 0 came from heapText, as 0 % 7 is 0. Its two blocks leave the count and the two of
        // "again" enter it, so the balance is 10000 above the start once more.
        EXPECT_EQ(disks::listDeleteCurrent(&list), 1);
        ASSERT_TRUE(platform::heapClaim());
        ASSERT_EQ(disks::listAppendCopy(&list, "again"), 1);
        want.erase(want.begin());
        want.emplace_back("again");
        EXPECT_EQ(entries(list), want);
        EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * 5000);
        disks::listFreeAll(&list);
        EXPECT_EQ(platform::heapOutstanding(), heapBefore);
        // A list emptied by listFreeAll must take new copies without another listInit.
        ASSERT_TRUE(platform::heapClaim());
        ASSERT_EQ(disks::listAppendCopy(&list, "after"), 1);
        EXPECT_EQ(entries(list), std::vector<std::string>{"after"});
    }
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

TEST(SelectionList, AFailedNodeForACopyLeavesTheClaimWithTheCallerAndTheListUnchanged) {
    const long heapBefore = platform::heapOutstanding();
    {
        disks::SelectionList list;
        disks::listInit(&list);
        ASSERT_TRUE(platform::heapClaim());
        ASSERT_EQ(disks::listAppendCopy(&list, "A"), 1);
        ASSERT_TRUE(platform::heapClaim());
        // Set after the claim, so that the failure falls on the node listAppendCopy asks for.
        platform::heapFailAt(1);
        EXPECT_EQ(disks::listAppendCopy(&list, "B"), 0);
        platform::heapFailAt(0);
        // Three are the text and node of A plus the claim for B.
        EXPECT_EQ(platform::heapOutstanding(), heapBefore + 3) << "the caller still holds the claim of B";
        // The list did not take over B's claim, so the caller must give it back, or the final
        // balance would be one too high.
        platform::heapUnclaim();
        EXPECT_EQ(entries(list), std::vector<std::string>{"A"});
        ASSERT_NE(list.current, nullptr);
        EXPECT_STREQ(list.current->text, "A");
    }
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
}

}  // namespace
