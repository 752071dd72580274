// The help compiler: its output read back gives exactly the plain-text
// form's lines, for the shipped help text and for awkward texts, and a
// malformed source is refused with the line named.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helpc/help_encoder.h"
#include "helpc/help_source.h"
#include "kitfiles/help_decoder.h"
#include "fixture/temp_dir.h"
#include "rawrite/child_run.h"
#include "tests/kitfiles/help_files.h"

namespace {

using helptest::readAll;
using kitfiles::HelpForm;
using testfixture::TempDir;

// Puts the compiler's path in front of the given arguments, so callers list only what follows the
// program name; an empty list runs it without arguments.
rawrite_test::ChildResult runHelpc(std::vector<std::string> args) {
    rawrite_test::ChildRun run;
    run.args = std::move(args);
    run.args.insert(run.args.begin(), TOLVANE_HELPC);
    return rawrite_test::runChild(run);
}

// The whole bit stream decoded through the decoder's tables, every byte kept.
std::string decodeAll(const std::string& file) {
    // Reads a 16-bit header value, low byte first. There is no bounds check, so the file must hold
    // the whole header.
    auto word = [&file](std::size_t at) {
        return static_cast<unsigned char>(file[at]) | (static_cast<unsigned char>(file[at + 1]) << 8);
    };
    const int nodes = word(2), root = word(4);
    // The table follows a 6-byte header and has 4 bytes for each node beyond the first 256, which
    // have no entry. With 300 nodes that is 44 entries, so the coded data starts at byte 6 + 176 =
    // 182.
    const std::size_t dataStart = 6 + 4 * static_cast<std::size_t>(nodes - 256);
    const std::span<const std::uint8_t> table(reinterpret_cast<const std::uint8_t*>(file.data()) + 6, dataStart - 6);
    const auto decoder = kitfiles::HelpDecoder::fromTable(nodes, root, table);
    EXPECT_TRUE(decoder.has_value());
    if (!decoder) return {};
    decoder->prepareTables();
    std::string out;
    std::uint16_t state = kitfiles::HelpDecoder::rootState;
    std::size_t bit = dataStart * 8;
    const std::size_t endBit = file.size() * 8;
    while (bit < endBit) {
        unsigned next = 0;
        // Peeks at the next eight bits, highest bit of each byte first, with zeros past the end of
        // the file. Bit 13, for example, is in byte 1 and is shifted down by 7 - 5 = 2.
        for (int k = 0; k < 8; ++k) {
            const std::size_t b = bit + static_cast<std::size_t>(k);
            const unsigned v = b < endBit ? (static_cast<unsigned char>(file[b / 8]) >> (7 - b % 8)) & 1 : 0;
            next = (next << 1) | v;
        }
        const auto& step = decoder->step(state, static_cast<std::uint8_t>(next));
        // A step that needs more bits than are left was completed by the made-up zeros, so it is
        // dropped rather than decoded.
        if (bit + step.bits > endBit) break;
        // Moves on only by the bits the step used; the rest of the eight are looked at again in
        // the next round.
        bit += step.bits;
        // At a leaf the value is a decoded byte and the next code starts at the root. Otherwise
        // the value is the state to continue from, which is how a code too long for one lookup is
        // followed over several.
        if (step.leaf) {
            out += static_cast<char>(step.value);
            state = kitfiles::HelpDecoder::rootState;
        } else {
            state = step.value;
        }
    }
    return out;
}

struct AwkwardText {
    const char* name;
    std::string text;
};

std::vector<AwkwardText> awkwardTexts() {
    std::string all256;
    // Every byte value occurs three times, so no value is more frequent than another.
    for (int round = 0; round < 3; ++round)
        for (int v = 0; v < 256; ++v) all256 += static_cast<char>(v);
    std::string skewed;  // a deep tree: counts that double from value to value
    // 'A' occurs once, 'B' twice and so on up to 'T' with 524288. Together with the final newline,
    // an optimal prefix code gives the rarest values 20 bits, so decodeAll needs more than one
    // lookup for them.
    for (int v = 0; v < 20; ++v) skewed += std::string(std::size_t{1} << v, static_cast<char>('A' + v));
    return {
        {"empty text", ""},
        {"one byte value", "zzzzzzzzz"},
        {"only line ends", "\n\n\n\n\n"},
        {"one line end", "\n"},
        {"all 256 byte values", all256},
        {"last line without newline", "<A>\nTitle\nno newline"},
        {"skewed counts", skewed + "\n"},
    };
}

TEST(HelpCompilerCode, EveryByteComesBackAndPaddingMakesNoLine) {
    for (const AwkwardText& c : awkwardTexts()) {
        SCOPED_TRACE(c.name);
        const std::string file = helpc::encodeHelpText(c.text);
        const std::string decoded = decodeAll(file);
        // What the spare bits of the last byte decode to never ends a line.
        ASSERT_GE(decoded.size(), c.text.size());
        EXPECT_EQ(decoded.substr(0, c.text.size()), c.text);
        EXPECT_EQ(decoded.find('\n', c.text.size()), std::string::npos);
        // The last byte has at most 7 spare bits and a code takes at least one, so padding can add
        // no more than 7 characters.
        EXPECT_LE(decoded.size() - c.text.size(), 7u);
    }
}

// Unlike the test above, this one goes through the help reader, so bytes its lines cannot hold are
// removed before encoding. The expected lines come from the same filtered text.
TEST(HelpCompilerCode, AwkwardTextsReadBackAsTheirLines) {
    for (const AwkwardText& c : awkwardTexts()) {
        SCOPED_TRACE(c.name);
        // The reader's lines are C strings without carriage returns.
        std::string text;
        for (char ch : c.text)
            if (ch != '\0' && ch != '\r') text += ch;
        TempDir dir;
        const auto coded = readAll(helptest::writeCoded(dir, text));
        EXPECT_EQ(coded.form, HelpForm::Compressed);
        EXPECT_EQ(coded.lines, helptest::shownLinesOf(text));
    }
}

// Both forms of a source as the build makes them: the compiler's output, and
// the source itself as the plain text.
void expectRoundTrip(const std::string& source) {
    const helpc::HelpText help = helpc::prepareHelpSource(source);
    // Inside a helper, ASSERT leaves only the helper; the calling test goes on.
    ASSERT_FALSE(help.error) << help.error->line << ": " << help.error->message;
    // Separate folders keep each form alone. In a shared one the compressed file would be taken
    // both times and the comparison would prove nothing.
    TempDir plainDir, codedDir;
    const auto plain = readAll(helptest::writePlain(plainDir, source));
    codedDir.write(helptest::appName + ".hlp", helpc::encodeHelpText(help.text));
    kitfiles::releaseHelpTree();
    const auto coded = readAll(codedDir.file(helptest::appName));
    // Equal lines mean something only if the two reads really used different forms, so both forms
    // are checked too.
    EXPECT_EQ(plain.form, HelpForm::PlainText);
    EXPECT_EQ(coded.form, HelpForm::Compressed);
    EXPECT_EQ(coded.lines, plain.lines);
}

TEST(HelpCompilerRoundTrip, ShippedHelpText) {
    const auto source = testfixture::readFile(TOLVANE_SOURCE_DIR "/help/tolvane.txt");
    ASSERT_TRUE(source);
    expectRoundTrip(*source);
}

// Both forms lie beside the program under one base name, and the compressed one is expected to win
// there. The plain text is therefore copied alone into a temporary folder before it is read.
TEST(HelpCompilerRoundTrip, BuiltHelpFilesBesideTheProgram) {
    const auto plain = readAll(TOLVANE_BUILD_DIR "/Tolvane Disk Utility");
    ASSERT_EQ(plain.form, HelpForm::Compressed);
    TempDir dir;
    const auto txt = testfixture::readFile(TOLVANE_BUILD_DIR "/Tolvane Disk Utility.TXT");
    ASSERT_TRUE(txt);
    EXPECT_EQ(readAll(helptest::writePlain(dir, *txt)).lines, plain.lines);
    // Two empty lists would also compare equal, so this makes sure something was read.
    EXPECT_FALSE(plain.lines.empty());
}

// Some of these look malformed but must be taken: a name line without '>' is no fault once "<end>"
// or a Ctrl-Z has ended the text before it.
TEST(HelpCompilerRoundTrip, SourcesTheCompilerTakes) {
    const char* sources[] = {
        "",
        "no topics at all\n",
        "<A>\r\nTitle\r\ntext\r\n",
        "; only comments\n;\n",
        "<A>\n;c\n[>>]<B>\n;c\nTitle\nlast line without newline",
        "<A>\nTitle\n[..link]<B> [*def]<C>\n<end>\n<B\n[..no target]\n",
        "<A>\n[other header line\n[title begins with a bracket\n",  // dropped line, then the title
        "<A>\nTitle\nends at Ctrl-Z\x1A<B\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        expectRoundTrip(source);
    }
}

// The line counts from 1 and includes comment lines. The message is only a fragment that must
// occur somewhere in the compiler's own message.
struct Rejected {
    const char* name;
    std::string source;
    int line;
    const char* message;
};

TEST(HelpCompilerSource, MalformedSourcesNameTheLine) {
    const Rejected cases[] = {
        {"line too long", "<A>\nT\n" + std::string(159, 'x') + "\n", 3,
         "a line of 159 characters or more (158 at most plus the line end)"},
        {"colour code 174", "<A>\nT\na \xAE b\n", 3, "174"},
        {"colour code 175", "\xAF\n", 1, "175"},
        {"NUL byte", std::string("<A>\nT\na\0b\n", 10), 3, "NUL"},
        {"lone carriage return", "<A>\nT\na\rb\n", 3, "carriage return"},
        {"name line without '>'", ";c\n<A\nT\n", 2, "without '>'"},
        {"next line without name", "<A>\n[>>]A\nT\n", 2, "without <name>"},
        {"prev line without close", "<A>\n[<<]<A\nT\n", 2, "without <name>"},
        {"topic without title", "<A>\n[>>]<B>\n<B>\nT\n", 1, "without a title"},
        {"last topic without title", "<A>\nT\n<B>\n[<<]<A>\n", 3, "without a title"},
        {"title missing before end", "<A>\n<end>\n", 1, "without a title"},
        {"link without ']'", "<A>\nT\nsee [..this\n", 3, "without its ']'"},
        {"link without target", "<A>\nT\nsee [..this] now\n", 3, "without a <target>"},
        {"target too long", "<A>\nT\n[..x]<" + std::string(50, 'n') + ">\n", 3, "longer than 49"},
    };
    for (const Rejected& c : cases) {
        SCOPED_TRACE(c.name);
        const helpc::HelpText help = helpc::prepareHelpSource(c.source);
        // Has to be an ASSERT, because the checks below dereference the error.
        ASSERT_TRUE(help.error);
        EXPECT_EQ(help.error->line, c.line);
        EXPECT_NE(help.error->message.find(c.message), std::string::npos) << help.error->message;
        // A refused source yields no partial text that a caller could encode by mistake.
        EXPECT_TRUE(help.text.empty());
    }
}

// The accepting side of the limits above: a target of 49 characters passes where 50 fails. Comment
// lines are exempt from the length limit, and a '[' not followed by '.' or '*' starts no link, so
// it needs neither ']' nor target.
TEST(HelpCompilerSource, LimitsThatStillPass) {
    const char* sources[] = {
        "; a comment may be long: " "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
        "<A>\nT\n[..x]<nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn>\n",  // 49
        "<A>\nT\n[ plain bracket and [x]\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(helpc::prepareHelpSource(source).error);
    }
    // 158 characters plus the line end is the longest text line taken; the rejected case above has
    // 159.
    const std::string longest = "<A>\nT\n" + std::string(158, 'x') + "\n";
    EXPECT_FALSE(helpc::prepareHelpSource(longest).error);
}

TEST(HelpCompilerProgram, WritesTheFileOrNamesTheLineAndFails) {
    TempDir dir;
    const std::string good = dir.write("good.txt", "<A>\nTitle\ntext\n");
    const std::string bad = dir.write("bad.txt", "<A>\nTitle\n<B\n");
    const std::string out = dir.file("out.hlp");

    auto ok = runHelpc({good, out});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // The output must match the encoder byte for byte, which ties the program to the code the
    // other tests exercise.
    EXPECT_EQ(testfixture::readFile(out), helpc::encodeHelpText("<A>\nTitle\ntext\n"));

    auto refused = runHelpc({bad, dir.file("bad.hlp")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("bad.txt:3: a topic name line without '>'"), std::string::npos) << refused.err;
    // A refused source must leave no output file behind.
    EXPECT_FALSE(testfixture::readFile(dir.file("bad.hlp")));

    auto missing = runHelpc({dir.file("none.txt"), out});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
    // Without arguments the exit code is 2, distinct from the 1 for a source that is malformed or
    // cannot be opened.
    EXPECT_EQ(runHelpc({}).exitCode, 2);
}

}  // namespace
