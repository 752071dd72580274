// DOS text-mode reading, raw reads and delete on real files.
#include "platform/textfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/as_nobody.h"
#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"

namespace {

using namespace std::string_literals;
using platform::DosFile;
using testfixture::ScopedEnv;
using testfixture::TempDir;

struct TextCase {
    const char* name;
    // A std::string and not a char pointer, because some cases hold NUL bytes.
    std::string bytes;
    int size;                          // buffer size handed to getLine
    std::vector<std::string> reads;    // what each read delivers, in order
    DosFile::Mode mode = DosFile::Mode::Text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextReading : public ::testing::TestWithParam<TextCase> {};

// Reads the file piece by piece into a fresh buffer and checks three things each time: the bytes,
// the terminator right behind them, and that nothing was written beyond the size given. After the
// listed reads the file has to be at its end.
TEST_P(TextReading, DeliversTheLinesAsDosDoes) {
    const TextCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.write("case.txt", c.bytes);
    DosFile in;
    ASSERT_TRUE(in.openHost(file.c_str(), c.mode));

    // Spare bytes behind the size that getLine is told about. They are filled with X, so a write
    // past the end shows up here instead of damaging other memory.
    constexpr int guard = 8;
    const auto size = static_cast<std::size_t>(c.size);
    for (std::size_t n = 0; n < c.reads.size(); ++n) {
        std::vector<char> buffer(size + guard, 'X');
        ASSERT_TRUE(in.getLine(buffer.data(), c.size)) << "read " << n;
        const std::string& want = c.reads[n];
        // Compared as bytes: a NUL inside a line is part of what was read.
        EXPECT_EQ(std::string(buffer.data(), want.size()), want) << "read " << n;
        // The terminator counts towards the size: with a size of 4 a read delivers 3 characters at
        // most.
        EXPECT_EQ(buffer[want.size()], '\0') << "read " << n;
        for (std::size_t i = size; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 'X') << "written past the buffer in read " << n;
    }
    // Asked twice, because the end has to stay the end, also after a Ctrl-Z with more bytes behind
    // it. A failed read still leaves an empty string, so a caller never sees the X bytes or an
    // earlier line.
    for (int again = 0; again < 2; ++again) {
        std::vector<char> buffer(size, 'X');
        EXPECT_FALSE(in.getLine(buffer.data(), c.size));
        EXPECT_EQ(buffer[0], '\0');
    }
}

// CR LF becomes one LF before the size is counted. So "ab\r\n" fits a buffer of 4 as "ab\n", while
// "abc\r\n" fills it with "abc" and leaves "\n" for the next read. A CR not followed by LF is
// kept, also at the end of the file or before a Ctrl-Z. Some literals are split after \x1A because
// the letters behind it would be read as hex digits, and the s suffix keeps the NUL bytes in the
// string.
INSTANTIATE_TEST_SUITE_P(
    TextCases, TextReading,
    ::testing::Values(
        TextCase{"CrLf", "one\r\ntwo\r\n", 512, {"one\n", "two\n"}},
        TextCase{"LoneLf", "one\ntwo\n", 512, {"one\n", "two\n"}},
        TextCase{"LoneCrKept", "a\rb\r\n", 512, {"a\rb\n"}},
        TextCase{"CrAtEndOfFileKept", "abc\r", 512, {"abc\r"}},
        TextCase{"CrBeforeCtrlZKept", "abc\r\x1A" "def\n", 512, {"abc\r"}},
        TextCase{"CtrlZEndsTheFile", "one\r\ntw\x1Ao\r\nthree\n", 512, {"one\n", "tw"}},
        TextCase{"CtrlZAtLineStart", "one\n\x1Arest\n", 512, {"one\n"}},
        TextCase{"OnlyCtrlZ", "\x1A", 512, {}},
        TextCase{"LastLineWithoutEnd", "one\r\ntwo", 512, {"one\n", "two"}},
        TextCase{"LongLineInPieces", "abcdefgh\r\nij\n", 4, {"abc", "def", "gh\n", "ij\n"}},
        TextCase{"CrLfAfterAFullPiece", "abc\r\nd", 4, {"abc", "\n", "d"}},
        TextCase{"CrLfFillsThePiece", "ab\r\ncd", 4, {"ab\n", "cd"}},
        TextCase{"TwoByteBuffer", "ab\r\n", 2, {"a", "b", "\n"}},
        TextCase{"ExactlyFullLine", std::string(511, 'x') + "\n", 512,
                 {std::string(511, 'x'), "\n"}},
        TextCase{"EmptyFile", "", 512, {}},
        TextCase{"BlankLines", "\r\n\n\r\n", 512, {"\n", "\n", "\n"}},
        TextCase{"NulBytesKept", "a\0b\r\n\0\nc"s, 512, {"a\0b\n"s, "\0\n"s, "c"}},
        TextCase{"BinaryModeTranslatesNothing", "a\r\nb\x1A" "c", 512, {"a\r\n", "b\x1A" "c"},
                 DosFile::Mode::Binary}),
    [](const auto& test) { return std::string(test.param.name); });

// About 2.8 million bytes, so the reader has to refill its buffer many times. The growing numbers
// change the line length, which moves the line ends about within the chunks.
TEST(TextFile, ManyLinesReadBackUnchanged) {
    TempDir dir;
    std::string bytes, expected;
    for (int i = 0; i < 100000; ++i) {
        const std::string line = "line " + std::to_string(i) + " | field | other";
        bytes += line + "\r\n";
        expected += line + "\n";
    }
    const std::string file = dir.write("big.idx", bytes);
    DosFile in;
    ASSERT_TRUE(in.openHost(file.c_str(), DosFile::Mode::Text));
    std::string got;
    char buffer[512];
    while (in.getLine(buffer, sizeof buffer)) got += buffer;
    EXPECT_EQ(got, expected);
}

// Whatever position a line end takes in the reader's chunks, it reads the same.
TEST(TextFile, LineEndsAcrossReadChunks) {
    TempDir dir;
    // The bytes put at the chunk's edge, and what has to come out for them after the run of x.
    struct Tail {
        const char* name;
        std::string tail;
        std::string read;
    };
    const Tail tails[] = {{"CrLf", "\r\nnext", "\nnext"},
                          {"LoneCr", "\rnext", "\rnext"},
                          {"CtrlZ", "\x1Anext", ""},
                          {"CrCtrlZ", "\r\x1Anext", "\r"}};
    // Seven positions on both sides of each edge. With a lead of 4095 the CR is the last byte of
    // the first 4 KiB and the LF the first of the next, so the reader must look into the next
    // chunk before it knows whether the CR stays. Adding 61440 moves the same positions to 65536.
    for (std::size_t lead = 4096 - 3; lead <= 4096 + 3; ++lead) {
        for (std::size_t lead2 : {lead, lead + 61440}) {  // around 4 KiB and 64 KiB
            for (const Tail& t : tails) {
                const std::string file = dir.write("chunk.txt", std::string(lead2, 'x') + t.tail);
                DosFile in;
                ASSERT_TRUE(in.openHost(file.c_str(), DosFile::Mode::Text));
                std::string got;
                char buffer[512];
                while (in.getLine(buffer, sizeof buffer)) got += buffer;
                // The 512-byte pieces are joined again before comparing, so where getLine cuts the
                // long run of x plays no part.
                EXPECT_EQ(got, std::string(lead2, 'x') + t.read) << t.name << " after " << lead2;
            }
        }
    }
}

// A small file is read through a buffer of its size: when it grows after
// the open, and when the same handle then opens a larger file, every line
// still comes whole, across the small buffer's ends.
TEST(TextFile, SmallFileThatGrowsOrIsFollowedByABigOneReadsWhole) {
    TempDir dir;
    std::string big;
    for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + " of a file larger than its first buffer\n";
    const std::string small = dir.write("small.txt", "first\n");
    DosFile in;
    ASSERT_TRUE(in.openHost(small.c_str(), DosFile::Mode::Text));
    // Rewritten while the handle is open. The first six bytes stay the same, so the expected text
    // is the same whether the reader took them before or after this.
    dir.write("small.txt", "first\n" + big);
    std::string got;
    char buffer[512];
    while (in.getLine(buffer, sizeof buffer)) got += buffer;
    EXPECT_EQ(got, "first\n" + big);

    const std::string large = dir.write("large.txt", big);
    // Opened without a close in between: openHost on an open handle has to drop the old file, its
    // position and its end state.
    ASSERT_TRUE(in.openHost(large.c_str(), DosFile::Mode::Text));
    got.clear();
    while (in.getLine(buffer, sizeof buffer)) got += buffer;
    EXPECT_EQ(got, big);
}

// getLine may have fetched more of the file than the line it delivered. A raw read has to hand out
// those bytes first, or "two" would be lost.
TEST(TextFile, RawReadAfterLineReadContinuesThere) {
    TempDir dir;
    const std::string file = dir.write("mixed.txt", "one\r\ntwo\r\n");
    DosFile in;
    ASSERT_TRUE(in.openHost(file.c_str(), DosFile::Mode::Text));
    char line[16];
    ASSERT_TRUE(in.getLine(line, sizeof line));
    char bytes[16] = {};
    // Five bytes, since the CR comes through: a raw read does not translate, even on a handle
    // opened in text mode.
    EXPECT_EQ(in.read(bytes, sizeof bytes), 5u);
    EXPECT_EQ(std::string(bytes, 5), "two\r\n");
}

TEST(TextFile, RawReadAndRewind) {
    TempDir dir;
    const std::string file = dir.write("raw.bin", "ab\r\n\x1A" "cd"s);
    DosFile in;
    ASSERT_TRUE(in.openHost(file.c_str()));
    char bytes[16] = {};
    EXPECT_EQ(in.read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "ab\r");
    // The file has 7 bytes and 3 are gone, so 4 remain. The Ctrl-Z among them is an ordinary byte
    // for a raw read and does not end it.
    EXPECT_EQ(in.read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "\n\x1A" "cd");
    EXPECT_EQ(in.read(bytes, sizeof bytes), 0u);
    ASSERT_TRUE(in.rewind());
    EXPECT_EQ(in.read(bytes, sizeof bytes), 7u);
}

TEST(TextFile, RewindForgetsCtrlZ) {
    TempDir dir;
    const std::string file = dir.write("z.txt", "a\x1A" "b");
    DosFile in;
    ASSERT_TRUE(in.openHost(file.c_str(), DosFile::Mode::Text));
    char line[16];
    ASSERT_TRUE(in.getLine(line, sizeof line));
    EXPECT_FALSE(in.getLine(line, sizeof line));
    // Without clearing the end that the Ctrl-Z set, the next getLine would fail although the
    // position is back at the start.
    ASSERT_TRUE(in.rewind());
    ASSERT_TRUE(in.getLine(line, sizeof line));
    EXPECT_STREQ(line, "a");
}

TEST(TextFile, TellAndSeekReturnToALineAndCountBytes) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
    const std::string file = dir.write("big.txt", text + "\x1A" "after");
    DosFile in;
    ASSERT_TRUE(in.openHost(file.c_str(), DosFile::Mode::Text));
    EXPECT_EQ(in.tell(), 0u);
    char line[32];
    std::vector<std::pair<std::uint64_t, std::string>> told;
    // The position is taken before each read, so every line is stored with the offset at which it
    // starts.
    for (std::uint64_t at = in.tell(); in.getLine(line, sizeof line); at = in.tell()) told.emplace_back(at, line);
    ASSERT_EQ(told.size(), 5000u);
    // Offsets count bytes in the file and not characters delivered: the first line takes 8 bytes
    // but reads as 7 characters.
    EXPECT_EQ(told[1].first, 8u);  // "line 0\r\n"
    EXPECT_EQ(in.tell(), text.size() + 1);  // after the Ctrl-Z
    // Counts what was fetched from the file, not what was delivered: the text, the Ctrl-Z and the
    // five bytes of "after", which no line has given out yet. With 53890 bytes of text that makes
    // 53896, while tell stands at 53891.
    EXPECT_EQ(in.bytesRead(), text.size() + 6);

    // A seek forgets the Ctrl-Z, and a short read after it stays short.
    ASSERT_TRUE(in.seek(told[4321].first));
    const std::uint64_t before = in.bytesRead();
    ASSERT_TRUE(in.getLine(line, sizeof line));
    EXPECT_EQ(line, told[4321].second);
    // Whoever jumps to a single line should not pay for a large chunk, so the read after a seek
    // fetches 512 bytes at most.
    EXPECT_LE(in.bytesRead() - before, 512u);
    ASSERT_TRUE(in.seek(told[0].first));
    ASSERT_TRUE(in.getLine(line, sizeof line));
    EXPECT_STREQ(line, "line 0\n");
    // The first byte behind the Ctrl-Z. The mark ends reading only when the reader meets it, so
    // text after it can be reached by position.
    ASSERT_TRUE(in.seek(text.size() + 1));
    ASSERT_TRUE(in.getLine(line, sizeof line));
    EXPECT_STREQ(line, "after");
    // Past the end: nothing to read.
    ASSERT_TRUE(in.seek(text.size() + 100));
    EXPECT_FALSE(in.getLine(line, sizeof line));
    // A handle that never opened a file refuses to seek, even to 0.
    DosFile closed;
    EXPECT_FALSE(closed.seek(0));
}

TEST(TextFile, OpensDosPathsThroughTheDrive) {
    TempDir dir;
    dir.write("images/version", "1.00\r\n");
    ScopedEnv drive("DOS_DRIVE_D", dir.path());
    DosFile in;
    // The DOS name is in capitals and the file on disk in small letters, so the lookup has to
    // ignore case for the folder as well as for the file.
    ASSERT_TRUE(in.open("D:\\IMAGES\\VERSION"));
    char line[512];
    ASSERT_TRUE(in.getLine(line, sizeof line));
    EXPECT_STREQ(line, "1.00\n");
}

TEST(TextFile, OpenFailures) {
    TempDir dir;
    dir.makeDir("images");
    // A plain blocking open of a FIFO for reading waits until a writer comes, which here would
    // hang the test.
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ScopedEnv drive("DOS_DRIVE_D", dir.path());
    ScopedEnv unmapped("DOS_DRIVE_Q", std::nullopt);
    // One handle goes through all the failures, so isOpen at the end also shows that none of them
    // left something open.
    DosFile in;
    EXPECT_FALSE(in.open("D:\\images"));               // a directory
    EXPECT_FALSE(in.open("D:\\images\\missing"));      // no such file
    EXPECT_FALSE(in.open("Q:\\images\\version"));      // no such drive
    EXPECT_FALSE(in.open("1:\\images\\version"));      // no letter
    EXPECT_FALSE(in.openHost(dir.path().c_str()));     // a directory, host path
    EXPECT_FALSE(in.openHost(fifo.c_str()));           // no writer: must not hang
    EXPECT_FALSE(in.openHost(nullptr));
    EXPECT_FALSE(in.isOpen());
    // Starts as "x" so that the empty string found afterwards must have been written by the
    // failing getLine.
    char line[8] = "x";
    EXPECT_FALSE(in.getLine(line, sizeof line));
    EXPECT_STREQ(line, "");
    EXPECT_EQ(in.read(line, sizeof line), 0u);
}

TEST(TextFile, UnreadableFileDoesNotOpen) {
    TempDir dir;
    const std::string file = dir.write("secret.txt", "x\n", 0000);
    const std::string readable = dir.write("open.txt", "x\n");
    // Root opens a file whatever its mode bits say, so mode 0000 proves nothing when the tests run
    // as root. Both files are written before this point, and the object lives until the end of the
    // test.
    testfixture::AsNobody nobody({dir.path()});
    ASSERT_TRUE(nobody.ok());
    EXPECT_TRUE(DosFile{}.openHost(readable.c_str())) << "the folder itself is open";
    DosFile in;
    EXPECT_FALSE(in.openHost(file.c_str()));
}

TEST(TextFile, MovedHandleKeepsReading) {
    TempDir dir;
    const std::string file = dir.write("m.txt", "one\ntwo\n");
    DosFile first;
    ASSERT_TRUE(first.openHost(file.c_str(), DosFile::Mode::Text));
    char line[16];
    ASSERT_TRUE(first.getLine(line, sizeof line));
    // The first read may already have fetched "two" into the buffer, so a move has to carry buffer
    // and position along with the file.
    DosFile second(std::move(first));
    EXPECT_FALSE(first.isOpen());
    ASSERT_TRUE(second.getLine(line, sizeof line));
    EXPECT_STREQ(line, "two\n");
    DosFile third;
    third = std::move(second);
    // Both lines are used up by now. A move assignment that lost the position would deliver a line
    // again here.
    EXPECT_FALSE(third.getLine(line, sizeof line));
}

TEST(DeleteHostFile, RemovesFilesAndLinksButNotDirectories) {
    TempDir dir;
    const std::string file = dir.write("plain.cfg", "x");
    const std::string target = dir.write("target.cfg", "keep");
    const std::string link = dir.file("link.cfg");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string dangling = dir.file("dangling.cfg");
    ASSERT_EQ(::symlink((dir.file("nowhere")).c_str(), dangling.c_str()), 0);
    const std::string sub = dir.makeDir("sub.cfg");

    EXPECT_TRUE(platform::deleteHostFile(file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(file));

    // Deleting a link removes the link itself, and the target keeps its content. The checks use
    // is_symlink because exists follows the link: for the dangling one it would say false even if
    // the link were still there.
    EXPECT_TRUE(platform::deleteHostFile(link.c_str()));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testfixture::readFile(target), "keep");

    EXPECT_TRUE(platform::deleteHostFile(dangling.c_str()));
    EXPECT_FALSE(std::filesystem::is_symlink(dangling));

    // The directory is empty, so it is refused for being a directory and not for having something
    // in it.
    EXPECT_FALSE(platform::deleteHostFile(sub.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(sub));

    EXPECT_FALSE(platform::deleteHostFile((dir.file("missing")).c_str()));
    EXPECT_FALSE(platform::deleteHostFile(nullptr));
}

}  // namespace
