// The help reader on real files in both forms: the same lines from the same
// text, positions that lead back to the same line (also inside a byte), the
// code tree read once per run, and files it must not trust.
#include "kitfiles/help_reader.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kitfiles/help_files.h"

namespace {

using helptest::codedTextOf;
using helptest::linesOf;
using helptest::readAll;
using helptest::writeCoded;
using helptest::writePlain;
using kitfiles::HelpForm;
using kitfiles::HelpPosition;
using kitfiles::HelpReader;
using testfixture::TempDir;

// One plain text and the lines both forms must give. The compressed file is coded from
// codedTextOf(plain), so comment lines and carriage returns are gone before encoding, while the
// plain reader has to drop them itself.
struct SameLinesCase {
    const char* name;
    std::string plain;
    std::vector<std::string> lines;
};

std::vector<SameLinesCase> sameLinesCases() {
    // 158 kept characters, a newline and the terminating NUL fill 160 chars, so x158 is the
    // longest line that passes uncut and one more 'z' is dropped. In the 300 'y' case the "<B>"
    // stands on the same line, so it must vanish with the rest and not turn up as a line of its
    // own.
    const std::string x158(158, 'x'), y300(300, 'y');
    return {
        {"topic", "<A>\nTitle\ntext\n", {"<A>\n", "Title\n", "text\n"}},
        {"comments anywhere", ";c\n<A>\n;c2\nTitle\n;\n", {"<A>\n", "Title\n"}},
        {"dos line ends", "<A>\r\nTitle\r\n\r\n", {"<A>\n", "Title\n", "\n"}},
        {"blank lines", "\n\n\n", {"\n", "\n", "\n"}},
        {"longest line kept whole", x158 + "\n", {x158 + "\n"}},
        {"one character too many", x158 + "z\nnext\n", {x158 + "\n", "next\n"}},
        {"long line cut, its rest dropped", y300 + "<B>\n<C>\n", {std::string(158, 'y') + "\n", "<C>\n"}},
        {"long comment skipped whole", ";" + y300 + "\nkept\n", {"kept\n"}},
        {"empty file", "", {}},
    };
}

TEST(HelpReaderForms, SameTextGivesSameLinesInBothForms) {
    for (const SameLinesCase& c : sameLinesCases()) {
        SCOPED_TRACE(c.name);
        // Separate folders keep the two forms apart: with both files beside one base path the
        // compressed one is preferred and the plain one would go unread.
        TempDir plainDir, codedDir;
        const auto plain = readAll(writePlain(plainDir, c.plain));
        const auto coded = readAll(writeCoded(codedDir, codedTextOf(c.plain)));
        EXPECT_EQ(plain.form, HelpForm::PlainText);
        EXPECT_EQ(coded.form, HelpForm::Compressed);
        EXPECT_EQ(plain.lines, c.lines);
        EXPECT_EQ(coded.lines, c.lines);
    }
}

TEST(HelpReaderForms, CompressedPreferredThenPlainThenNone) {
    TempDir dir;
    writePlain(dir, "plain\n");
    EXPECT_EQ(readAll(dir.file(helptest::appName)).lines, std::vector<std::string>{"plain\n"});
    // Adds the .hlp beside the .TXT already there, so the same base path now has both forms and
    // the different texts show which one was read.
    writeCoded(dir, "coded\n");
    const auto both = readAll(dir.file(helptest::appName));
    EXPECT_EQ(both.form, HelpForm::Compressed);
    EXPECT_EQ(both.lines, std::vector<std::string>{"coded\n"});

    TempDir empty;
    HelpReader reader;
    EXPECT_EQ(reader.open(empty.file(helptest::appName)), HelpForm::None);
    // Filled beforehand so that the empty string checked below proves a failed nextLine clears the
    // buffer, not that it was empty already.
    char line[kitfiles::helpLineSize] = "junk";
    EXPECT_FALSE(reader.nextLine(line));
    EXPECT_STREQ(line, "");
    EXPECT_FALSE(reader.moveTo({}));
}

TEST(HelpReaderForms, PlainLastLineWithoutNewlineGetsOne) {
    TempDir dir;
    EXPECT_EQ(readAll(writePlain(dir, "a\nlast")).lines, (std::vector<std::string>{"a\n", "last\n"}));
    // Ctrl-Z ends a DOS text file, also in the middle of a line.
    EXPECT_EQ(readAll(writePlain(dir, "a\nha\x1Alf\nmore\n")).lines, (std::vector<std::string>{"a\n", "ha\n"}));
}

// Unlike the plain form, text after the last newline is no line here: spare bits in the last coded
// byte may decode to extra characters, so an unended tail cannot be told from padding. A carriage
// return goes wherever it stands, so "tw\ro" reads as "two".
TEST(HelpReaderForms, CompressedUnfinishedLastLineIsLostAndCarriageReturnsDropped) {
    TempDir dir;
    EXPECT_EQ(readAll(writeCoded(dir, "one\r\ntw\ro\nunfinished")).lines,
              (std::vector<std::string>{"one\n", "two\n"}));
}

// Random texts of several shapes, coded and read back: each line as the
// rules make it (carriage returns dropped, a NUL shown as a blank, at most
// 158 characters kept), the unfinished last one lost.
struct RandomTextCase {
    const char* name;
    // An empty alphabet means the text is drawn from all 256 byte values.
    std::string alphabet;  // drawn from evenly; repeats weigh a character
    int length;
};

// A second, simple statement of the line rules to hold the reader against. For example "a\0b\r\n"
// becomes "a b\n". A carriage return is skipped without counting towards the 158, and characters
// past the limit are dropped while the newline still ends the line.
std::vector<std::string> linesByTheRules(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            lines.push_back(line + "\n");
            line.clear();
        } else if (c != '\r' && line.size() < 158) {
            line += c == '\0' ? ' ' : c;
        }
    }
    // Whatever is left in line had no newline and is left out on purpose.
    return lines;
}

TEST(HelpReaderForms, RandomCodedTextsReadAsTheLineRulesSay) {
    // Alphabets that hold a NUL give their length, since a bare literal would stop at it. Four of
    // the seven characters in the first are newlines, which makes very short lines; the third has
    // no newline, so its expected list is empty.
    const std::vector<RandomTextCase> cases = {
        {"mostly line ends", std::string("\n\n\n\nab\0", 7), 3000},
        {"words and lines", "the quick brown fox jumps\n", 20000},
        {"long lines", "abcdefghijklmnopqrstuvwxyz0123456789 ", 5000},
        {"control characters", std::string("a\r\n\0\r\0b\n\t", 9), 4000},
        {"every byte value", "", 6000},
    };
    // A fixed seed gives the same texts on each run. The generator is shared by the cases, so
    // changing a length or adding a case changes the texts of those after it.
    std::mt19937 gen(11);
    for (const RandomTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 4; ++round) {
            std::string text;
            for (int i = 0; i < c.length; ++i) {
                const std::size_t pick = gen();
                text += c.alphabet.empty() ? static_cast<char>(pick % 256) : c.alphabet[pick % c.alphabet.size()];
            }
            TempDir dir;
            const auto coded = readAll(writeCoded(dir, text));
            ASSERT_EQ(coded.form, HelpForm::Compressed);
            ASSERT_EQ(coded.lines, linesByTheRules(text)) << "round " << round;
        }
    }
}

// Positions told before each line, visited again in a shuffled order.
void expectPositionsLeadBack(const std::string& basePath, bool wantMidByte) {
    HelpReader reader;
    ASSERT_NE(reader.open(basePath), HelpForm::None);
    std::vector<std::pair<HelpPosition, std::string>> told;
    char line[kitfiles::helpLineSize];
    for (;;) {
        // Taken before the read, so each position is paired with the line that starts there; the
        // one told at the end of the file has no line and is dropped by the break.
        const HelpPosition at = reader.position();
        if (!reader.nextLine(line)) break;
        told.emplace_back(at, line);
    }
    ASSERT_GT(told.size(), 10u);
    const bool midByte = std::any_of(told.begin(), told.end(), [](const auto& t) {
        return t.first.bits > 0 && t.first.bits < 8;
    });
    // Makes sure the coded text really has lines starting inside a byte, else the moves below
    // would prove nothing about bits; plain text must have none.
    EXPECT_EQ(midByte, wantMidByte);
    std::mt19937 gen(7);
    // Shuffled so that moves jump both ways and a line seldom follows the one read just before.
    std::shuffle(told.begin(), told.end(), gen);
    for (const auto& [at, text] : told) {
        ASSERT_TRUE(reader.moveTo(at)) << at.offset << "/" << int(at.bits);
        ASSERT_TRUE(reader.nextLine(line));
        EXPECT_EQ(line, text) << at.offset << "/" << int(at.bits);
    }
}

// Gives 400 lines, two for each i. The tail of 0 to 36 'q' varies the line lengths, which spreads
// the starts of coded lines over different bits of a byte.
std::string manyLines() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "<T" + std::to_string(i) + ">\nline " + std::string(i % 37, 'q') + "\n";
    return text;
}

TEST(HelpReaderPositions, EveryToldPositionLeadsBackInBothForms) {
    TempDir plain, coded;
    expectPositionsLeadBack(writePlain(plain, ";c\n" + manyLines()), false);
    expectPositionsLeadBack(writeCoded(coded, manyLines()), true);
}

TEST(HelpReaderPositions, CompressedPositionsFollowTheBitCountRule) {
    TempDir dir;
    const std::string base = writeCoded(dir, manyLines());
    HelpReader reader;
    ASSERT_EQ(reader.open(base), HelpForm::Compressed);
    const HelpPosition start = reader.position();
    EXPECT_EQ(start.bits, 8);  // nothing of the first byte used yet
    EXPECT_FALSE(reader.moveTo({start.offset - 1, 8}));  // inside the node table
    EXPECT_FALSE(reader.moveTo({start.offset, 9}));
    // Offset with 0 bits used and the byte before with all 8 are one place.
    char a[kitfiles::helpLineSize], b[kitfiles::helpLineSize];
    // This place may lie inside a character's code, so the two reads are compared with each other
    // and not with a known line.
    ASSERT_TRUE(reader.moveTo({start.offset + 3, 0}));
    const bool gotA = reader.nextLine(a);
    ASSERT_TRUE(reader.moveTo({start.offset + 3, 8}));
    const bool gotB = reader.nextLine(b);
    ASSERT_TRUE(gotA && gotB);
    EXPECT_STREQ(a, b);
    // Past the end: nothing to read, nothing read from outside the file.
    ASSERT_TRUE(reader.moveTo({start.offset + 1000000, 3}));
    EXPECT_FALSE(reader.nextLine(a));
}

TEST(HelpReaderTree, TreeReadOncePerRunUntilReleased) {
    TempDir dir;
    const std::string base = writeCoded(dir, manyLines());
    // The count runs on through the whole program, so only differences from here mean anything.
    // writeCoded has just released the tree, so the first readAll must read it.
    const int before = kitfiles::helpTreeReads();
    const auto first = readAll(base);
    const auto second = readAll(base);
    EXPECT_EQ(kitfiles::helpTreeReads(), before + 1);
    EXPECT_EQ(first.lines, second.lines);

    // Released while a reader still uses it: that reader goes on safely.
    HelpReader open;
    // This open has to use the tree still held: the final before + 2 leaves room for one more
    // read, and that belongs to the readAll after the release.
    ASSERT_EQ(open.open(base), HelpForm::Compressed);
    kitfiles::releaseHelpTree();
    char line[kitfiles::helpLineSize];
    ASSERT_TRUE(open.nextLine(line));
    EXPECT_EQ(line, first.lines[0]);
    readAll(base);
    EXPECT_EQ(kitfiles::helpTreeReads(), before + 2);
}

TEST(HelpReaderTree, ShowingOneTopicReadsLittleOfALargeFile) {
    TempDir dir;
    std::string text;
    while (text.size() < 400000) text += manyLines();
    const std::string base = writeCoded(dir, text);
    HelpPosition nearEnd;
    {
        HelpReader whole;
        ASSERT_EQ(whole.open(base), HelpForm::Compressed);
        char line[kitfiles::helpLineSize];
        std::vector<HelpPosition> told;
        while (whole.nextLine(line)) told.push_back(whole.position());
        ASSERT_GT(told.size(), 20u);
        // Told after a line was read, so 19 lines still follow this position, more than the five
        // read below.
        nearEnd = told[told.size() - 20];
        EXPECT_GT(nearEnd.offset, 100000u);
    }
    HelpReader reader;
    ASSERT_EQ(reader.open(base), HelpForm::Compressed);
    // Measured after open, so the header and node table do not count against the 512 bytes allowed
    // for the move and five lines.
    const std::uint64_t afterOpen = reader.bytesRead();
    ASSERT_TRUE(reader.moveTo(nearEnd));
    char line[kitfiles::helpLineSize];
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(reader.nextLine(line));
    EXPECT_LE(reader.bytesRead() - afterOpen, 512u);
}

TEST(HelpReaderTree, AMoveBackIntoASmallFileReadsNothingAgain) {
    TempDir dir;
    const std::string base = writeCoded(dir, manyLines());
    HelpReader reader;
    ASSERT_EQ(reader.open(base), HelpForm::Compressed);
    char line[kitfiles::helpLineSize];
    std::vector<std::pair<HelpPosition, std::string>> told;
    for (HelpPosition at = reader.position(); reader.nextLine(line); at = reader.position())
        told.emplace_back(at, line);
    ASSERT_GT(told.size(), 3u);
    // The file has now been read to its end; any later growth of bytesRead means a move went back
    // to the disk.
    const std::uint64_t whole = reader.bytesRead();
    // Back to each line, the last first: the same line, from the bytes held.
    for (auto it = told.rbegin(); it != told.rend(); ++it) {
        ASSERT_TRUE(reader.moveTo(it->first));
        ASSERT_TRUE(reader.nextLine(line));
        EXPECT_EQ(std::string(line), it->second);
    }
    EXPECT_EQ(reader.bytesRead(), whole);
    // And on to the end from there, as the first time.
    ASSERT_TRUE(reader.moveTo(told.front().first));
    std::size_t count = 0;
    while (reader.nextLine(line)) ++count;
    EXPECT_EQ(count, told.size());
}

// Little-endian words as the file stores them.
std::string words(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        // Low byte first: 300 is 0x012C and is stored as 2C 01.
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    }
    return out;
}

struct BadTreeCase {
    const char* name;
    std::string file;
};

// Every one of these must count as no compressed help at all.
std::vector<BadTreeCase> badTrees() {
    const std::string text = "\xAA\xAA";
    // After the header words (the second is the node count, the third the root) come two child
    // words per inner node, numbered from 256, the child for bit 1 first. In "shared branch" both
    // children of 256 are 257. "too many nodes" carries its full 4 * 344 table bytes, so a short
    // table is not what refuses it.
    return {
        {"empty file", ""},
        {"header cut short", words({0, 257})},
        {"no inner node", words({0, 256, 256}) + text},
        {"too many nodes", words({0, 600, 256}) + std::string(4 * 344, '\0') + text},
        {"node count wraps below leaves", words({0, 0xFFFF, 256}) + text},
        {"root is a leaf", words({0, 257, 65, 65, 66}) + text},
        {"root outside the tree", words({0, 257, 257, 65, 66}) + text},
        {"child outside the tree", words({0, 257, 256, 300, 66}) + text},
        {"node table cut short", words({0, 258, 256, 257}) + text},
        {"loop back to the root", words({0, 258, 256, 257, 65, 256, 66}) + text},
        {"node loops to itself", words({0, 257, 256, 256, 65}) + text},
        {"shared branch", words({0, 258, 256, 257, 257, 65, 66}) + text},
    };
}

TEST(HelpReaderTree, UnusableTreeMeansNoCompressedHelp) {
    for (const BadTreeCase& c : badTrees()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Without this a tree kept from an earlier file could be used and the bad one never looked
        // at.
        kitfiles::releaseHelpTree();
        dir.write(helptest::appName + ".hlp", c.file);
        EXPECT_EQ(readAll(dir.file(helptest::appName)).form, HelpForm::None);
        writePlain(dir, "plain\n");
        const auto fallback = readAll(dir.file(helptest::appName));
        EXPECT_EQ(fallback.form, HelpForm::PlainText);
        EXPECT_EQ(fallback.lines, std::vector<std::string>{"plain\n"});
    }
}

TEST(HelpReaderTree, SmallestSoundTreesDecode) {
    TempDir dir;
    // One inner node, 1 bit 'A', 0 bit newline: 0xAA is 1010 1010.
    dir.write(helptest::appName + ".hlp", words({0x1234, 257, 256, 'A', '\n'}) + "\xAA\xAA");
    kitfiles::releaseHelpTree();
    // Two bytes of 0xAA are 16 bits, eight pairs of 1 and 0, hence eight times "A\n".
    EXPECT_EQ(readAll(dir.file(helptest::appName)).lines, std::vector<std::string>(8, "A\n"));
    // A deep chain: byte 'z' sits 200 levels below the root.
    std::vector<int> table{0, 256 + 200, 256};
    // Node 256 + i leads on 1 to 257 + i, and the last, 455, to 'z'; that makes 200 inner nodes
    // and a node count of 456.
    for (int i = 0; i < 200; ++i) {
        table.push_back(i == 199 ? 'z' : 257 + i);  // on 1: deeper
        table.push_back('\n');                       // on 0: a line end
    }
    std::string file;
    for (int v : table) file += words({v});
    file += std::string(25, '\xFF') + std::string(1, '\x00');  // 'z', then 0 bits
    dir.write(helptest::appName + ".hlp", file);
    kitfiles::releaseHelpTree();
    // 25 bytes of 0xFF are the 200 one bits that reach 'z'. The zero byte then gives eight
    // newlines: the first ends the "z" line, the other seven are blank lines.
    std::vector<std::string> expected(8, "\n");
    expected[0] = "z\n";
    EXPECT_EQ(readAll(dir.file(helptest::appName)).lines, expected);
}

}  // namespace
