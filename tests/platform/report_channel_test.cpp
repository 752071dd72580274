// Every line the writer can put on the report channel reads back as what it
// meant, and what is no line of the channel reads as nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report_channel.h"

namespace {

namespace report = platform::report;
using report::Kind;
using report::Line;
using report::Phase;

// Fields that do not belong to the kind keep Line's defaults, here and in the three builders
// below, so the expected value carries nothing but what the line says.
Line phaseMeant(Phase p) {
    Line line;
    line.kind = Kind::phase;
    line.phase = p;
    return line;
}

Line percentMeant(int n) {
    Line line;
    line.kind = Kind::percent;
    line.percent = n;
    return line;
}

Line vouchMeant(std::string_view text) {
    Line line;
    line.kind = Kind::vouch;
    line.text = text;
    return line;
}

// An end line carries either an exit code with an empty signal, or a signal name with code -1; the
// tests below pass one of these two shapes.
Line endMeant(int code, std::string_view signal, std::string_view reason) {
    Line line;
    line.kind = Kind::end;
    line.code = code;
    line.signal = signal;
    line.text = reason;
    return line;
}

TEST(ReportRoundTrip, EveryPhase) {
    // Goes through the channel's own name table, so a phase added there is tested without a change
    // here.
    for (const auto& p : report::phaseNames) {
        const std::string line = report::phaseLine(p.phase);
        EXPECT_EQ(line, "phase " + std::string{p.name});
        EXPECT_EQ(report::parse(line), phaseMeant(p.phase)) << line;
    }
    // The loop takes its expected names from the table itself and would accept a changed spelling;
    // this pins one word as it goes over the channel.
    EXPECT_EQ(report::phaseLine(Phase::checkFloppy), "phase check-floppy");
}

TEST(ReportRoundTrip, EveryPercent) {
    for (int n = 0; n <= report::lastPercent; ++n) {
        const std::string line = report::percentLine(n);
        EXPECT_EQ(report::parse(line), percentMeant(n)) << line;
    }
}

struct TextCase {
    const char* name;
    std::string given;
    std::string meant;  // what the program reads: control characters blank
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// One control character turns into one blank and runs are not merged: in EveryControlCharacter the
// bytes 01, tab, CR and ESC give four blanks, "[2J" stays, and 7F gives one more before the b. The
// literal is split before that b because the hex escape would otherwise take it as a further
// digit. Bytes past 7F go through unchanged.
const std::vector<TextCase> textCases{
    {"Plain", "checked against D:\\MD5SUMS", "checked against D:\\MD5SUMS"},
    {"HostPath", "checked against /media/cdrom/SHA256SUMS", "checked against /media/cdrom/SHA256SUMS"},
    {"LineFeedInside", "cannot read A:\nthe disk is gone", "cannot read A: the disk is gone"},
    {"EveryControlCharacter", std::string("a\x01\t\r\x1b[2J\x7f" "b"), "a    [2J b"},
    {"LeadingAndTrailingBlanks", "  two before, one after ", "  two before, one after "},
    {"WordsLikeTheGrammar", "end 0 phase write percent 50", "end 0 phase write percent 50"},
    {"BytesPastAscii", "D:\\images\\r\xc3\xa9sum\xc3\xa9.img", "D:\\images\\r\xc3\xa9sum\xc3\xa9.img"},
    {"OnlyAControlCharacter", "\n", " "},
};

class ReportTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReportTexts, VouchReadsBackCleaned) {
    const std::string line = report::vouchLine(GetParam().given);
    // A line feed left in the text would split one message into two lines for the reader.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(report::parse(line), vouchMeant(GetParam().meant)) << line;
}

TEST_P(ReportTexts, EndReasonReadsBackCleaned) {
    // 0 and 255 are the two ends of what a process can pass on as its exit status.
    for (int code : {0, 1, 6, 9, 255}) {
        const std::string line = report::endLine(code, GetParam().given);
        EXPECT_EQ(report::parse(line), endMeant(code, {}, GetParam().meant)) << line;
    }
}

TEST_P(ReportTexts, SignalEndReadsBackCleaned) {
    std::array<char, 256> out{};
    const std::string_view line = report::signalEndLine(SIGTERM, GetParam().given, out);
    // Unlike endLine, signalEndLine fills the caller's buffer and puts the line feed on itself. It
    // is cut off before parsing, and this check makes sure that the byte cut off is not part of
    // the text.
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(report::parse(line.substr(0, line.size() - 1)),
              endMeant(-1, "TERM", GetParam().meant))
        << line;
}

INSTANTIATE_TEST_SUITE_P(Texts, ReportTexts, ::testing::ValuesIn(textCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The status alone makes a valid end line, whereas a vouch without text is refused (VouchEmpty
// below).
TEST(ReportRoundTrip, AnEmptyReasonIsAnEndAllTheSame) {
    EXPECT_EQ(report::parse(report::endLine(6, "")), endMeant(6, {}, {}));
}

TEST(ReportRoundTrip, TheSuccessLineSaysSoAndNoOtherDoes) {
    // A parsed line points into its text, which has to stay.
    const std::string written = report::endLine(0, "wrote and verified 1474560 bytes to A:");
    const auto success = report::parse(written);
    ASSERT_TRUE(success);
    EXPECT_TRUE(report::saysWrittenAndVerified(*success));
    // Near misses, one condition broken in each: the right words with code 6, code 0 with other
    // words, and the right words on a vouch line. The end by signal follows separately, because
    // its line lives in a buffer and needs its line feed removed.
    for (const std::string& other : {report::endLine(6, "wrote and verified 1474560 bytes to A:"),
                                     report::endLine(0, "A: holds D:\\images\\boot.img"),
                                     report::vouchLine("wrote and verified 1474560 bytes to A:")}) {
        const auto line = report::parse(other);
        ASSERT_TRUE(line) << other;
        EXPECT_FALSE(report::saysWrittenAndVerified(*line)) << other;
    }
    std::array<char, 256> out{};
    const std::string_view bySignal = report::signalEndLine(SIGTERM, "wrote and verified 4 bytes to A:", out);
    EXPECT_FALSE(report::saysWrittenAndVerified(*report::parse(bySignal.substr(0, bySignal.size() - 1))));
}

// Every signal the writer can end by, the real-time ones included: its name
// stands where an exit code would, and never reads as one.
TEST(ReportRoundTrip, EverySignalIsNamedNotNumbered) {
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        // Scratch space for names that have to be put together, such as RTMIN+3. The name is
        // copied into a string at once, so it does not depend on this array.
        std::array<char, 16> nameSpace{};
        const std::string name{report::signalName(sig, nameSpace)};
        ASSERT_FALSE(name.empty()) << sig;
        std::array<char, 256> out{};
        const std::string_view line = report::signalEndLine(sig, "ended by signal " + name, out);
        const auto read = report::parse(line.substr(0, line.size() - 1));
        ASSERT_TRUE(read) << line;
        EXPECT_EQ(read->code, -1) << line;
        EXPECT_EQ(read->signal, name) << line;
        EXPECT_EQ(read->text, "ended by signal " + name) << line;
    }
    std::array<char, 16> nameSpace{};
    EXPECT_EQ(report::signalName(SIGTERM, nameSpace), "TERM");
    // SIGIO and SIGPOLL are the same number on Linux, so just one of the two names can come back.
    EXPECT_EQ(report::signalName(SIGIO, nameSpace), "POLL");
    // SIGRTMIN is a value glibc gives at run time, so real-time signals are named by their
    // distance from it and not by a fixed number.
    EXPECT_EQ(report::signalName(SIGRTMIN, nameSpace), "RTMIN+0");
    EXPECT_EQ(report::signalName(SIGRTMIN + 3, nameSpace), "RTMIN+3");
    // With glibc 32 lies below SIGRTMIN and has no name of its own. The letters before the number
    // keep it from reading as exit code 32.
    EXPECT_EQ(report::signalName(32, nameSpace), "SIG32");
}

TEST(ReportRoundTrip, ASignalEndTooLongIsCutButKeepsItsLineFeed) {
    std::array<char, 32> out{};
    const std::string_view line = report::signalEndLine(SIGINT, std::string(100, 'x'), out);
    EXPECT_EQ(line.size(), out.size());
    // "end INT " takes 8 of the 32 bytes and the line feed 1, which leaves 23 for the text.
    EXPECT_EQ(line, "end INT " + std::string(23, 'x') + "\n");
}

struct RefusedCase {
    const char* name;
    std::string line;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The grammar is strict: one blank after the word, nothing trimmed, no signs, exact case. In
// EndWithoutStatus the two blanks leave an empty status between them. PercentHuge and
// EndStatusTooLarge do not fit an int and have to be refused, not wrapped round to some number
// that looks valid.
const std::vector<RefusedCase> refusedCases{
    {"Empty", ""},
    {"UnknownWord", "progress 5"},
    {"WordInCapitals", "PHASE write"},
    {"UnknownPhase", "phase format"},
    {"PhaseWithTrailingBlank", "phase write "},
    {"PhaseWithoutName", "phase"},
    {"PercentPastTheEnd", "percent 101"},
    {"PercentNegative", "percent -1"},
    {"PercentSigned", "percent +5"},
    {"PercentWithText", "percent 5%"},
    {"PercentEmpty", "percent "},
    {"PercentHuge", "percent 99999999999999999999"},
    {"VouchEmpty", "vouch "},
    {"VouchAlone", "vouch"},
    {"EndAlone", "end"},
    {"EndWithoutStatus", "end  reason"},
    {"EndStatusLowerCase", "end term ended"},
    {"EndStatusSigned", "end -1 failed"},
    {"EndStatusTooLarge", "end 99999999999 failed"},
};

class ReportRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ReportRefused, IsNoLine) { EXPECT_FALSE(report::parse(GetParam().line)) << GetParam().line; }

INSTANTIATE_TEST_SUITE_P(Lines, ReportRefused, ::testing::ValuesIn(refusedCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
