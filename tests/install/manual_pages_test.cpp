// The installed manual pages render without a warning, carry the sections a
// user looks for, and the writer's page says what its -h says.
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "install/installed_tree.h"
#include "rawrite/child_run.h"

namespace installtest {
namespace {

// Renders the compressed pages with man in a child process and examines the plain text that comes
// back. One parameterized test looks for warnings, headings and expected words in both pages. The
// other runs the writer with -h, pulls exit codes, options and the size limit out of its output
// with regular expressions, and looks for the same facts in the rendered page. Both rest on the
// layout man gives its output: headings at the left margin, body text indented.
const fs::path manDir = installRoot / "usr/share/man/man1";

// The pager is cat, so man writes straight to the captured output and waits for no key. Warnings
// arrive apart from the text, in the result's err.
rawrite_test::ChildResult renderPage(const fs::path& page) {
    rawrite_test::ChildRun run;
    run.args = {"/usr/bin/man", "--warnings", "-l", page.string()};
    // Wide enough that no line of the pages wraps.
    run.env = {{"MANWIDTH", "200"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    return rawrite_test::runChild(run);
}

// The lines of a rendered section, from its heading to the next one.
std::vector<std::string> section(const std::string& page, const std::string& heading) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Text in the first column counts as a heading, which includes the page's header and
        // footer lines; the footer therefore ends the last section.
        const bool isHeading = !line.empty() && line[0] != ' ';
        // The whole line must equal the heading. A different heading switches collecting off
        // again, and a heading that is absent gives an empty result.
        if (isHeading) inside = line == heading;
        else if (inside) lines.push_back(line);
    }
    return lines;
}

struct PageCase {
    const char* file;
    std::vector<const char*> mentions;  // besides the usual sections
};

const PageCase pageCases[] = {
    {"tolvane-disk-utility.1.gz",
     {"DRIVE LETTERS", "DOS_DRIVE_X", "/dev/fd0", "/media/cdrom", "COMSPEC", "TERM", "NO_COLOR",
      "Tolvane Disk Utility.hlp", "Tolvane Disk Utility.TXT", "tolvane-rawrite(1)"}},
    {"tolvane-rawrite.1.gz", {"DOS_DRIVE_X", "/dev/fd0", "A:", "tolvane-disk-utility(1)"}},
};

// Found by GoogleTest through argument-dependent lookup; a failing case is then reported by its
// file name instead of its raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.file; }

class ManualPage : public testing::TestWithParam<PageCase> {};

TEST_P(ManualPage, RendersWithoutWarningsAndHasItsSections) {
    const auto result = renderPage(manDir / GetParam().file);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "") << "man --warnings";
    for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "SEE ALSO"})
        EXPECT_FALSE(section(result.out, heading).empty()) << "no section " << heading;
    // Searched in the whole page, not in one section, so a word counts wherever it stands.
    for (const char* text : GetParam().mentions) EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Installed, ManualPage, testing::ValuesIn(pageCases),
                         [](const testing::TestParamInfo<PageCase>& p) {
                             return std::string(p.param.file).starts_with("tolvane-rawrite") ? "Writer" : "Program";
                         });

// "0  the image was written and verified" and the like, from either text.
std::map<int, std::string> exitCodes(const std::vector<std::string>& lines) {
    // The number must be indented and followed by text. The lazy second group leaves trailing
    // blanks out, so "   0  done  " gives 0 and "done". A continuation line without a leading
    // number does not match.
    static const std::regex codeLine(R"(^\s+(\d+)\s+(\S.*?)\s*$)");
    std::map<int, std::string> codes;
    for (const auto& line : lines) {
        std::smatch m;
        // If a number occurs twice, the later line replaces the earlier one.
        if (std::regex_match(line, m, codeLine)) codes[std::stoi(m[1])] = m[2];
    }
    return codes;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(WriterManualPage, SaysWhatTheWritersHelpSays) {
    rawrite_test::ChildRun help;
    help.args = {(installRoot / "usr/bin/tolvane-rawrite").string(), "-h"};
    const auto usage = rawrite_test::runChild(help);
    ASSERT_EQ(usage.exitCode, 0);
    const auto page = renderPage(manDir / "tolvane-rawrite.1.gz");
    ASSERT_EQ(page.exitCode, 0);

    // The exit codes: the same numbers with the same meanings.
    const auto helpLines = linesOf(usage.out);
    std::vector<std::string> helpCodes;
    bool inCodes = false;
    for (const auto& line : helpLines) {
        // Collecting starts after the "Exit" line and runs to the end of the help; numbers above
        // it cannot be taken for exit codes.
        if (line.starts_with("Exit")) inCodes = true;
        else if (inCodes) helpCodes.push_back(line);
    }
    const auto fromHelp = exitCodes(helpCodes);
    // Without this, two empty maps would compare equal and the next check would prove nothing.
    ASSERT_FALSE(fromHelp.empty()) << usage.out;
    EXPECT_EQ(exitCodes(section(page.out, "EXIT STATUS")), fromHelp);

    // Every option of -h has its entry in OPTIONS.
    static const std::regex optionLine(R"(^  (-[a-z?])\s)");
    std::string options;
    for (const auto& line : section(page.out, "OPTIONS")) options += line + '\n';
    int seen = 0;
    for (const auto& line : helpLines) {
        std::smatch m;
        // Takes lines with exactly two blanks before the option, such as "  -f ...", and skips
        // deeper indented explanations.
        if (!std::regex_search(line, m, optionLine)) continue;
        ++seen;
        // Seven blanks are the indent of an entry in the rendered page; a mention inside running
        // text does not count.
        EXPECT_NE(options.find("       " + m[1].str()), std::string::npos) << "option " << m[1] << " not in OPTIONS";
    }
    // Guards the loop above: if the help's layout changed and no line matched, no option would be
    // checked at all.
    EXPECT_GE(seen, 4);
    // The largest image file it takes, in bytes.
    static const std::regex largest(R"(at most (\d+)\s+bytes)");
    std::smatch inHelp, inPage;
    // Line breaks and indents shrink to one blank, so a phrase split over two lines still matches.
    // The flattened texts need names because the match results point into them.
    std::string flatHelp = std::regex_replace(usage.out, std::regex(R"(\s+)"), " ");
    std::string flatPage = std::regex_replace(page.out, std::regex(R"(\s+)"), " ");
    ASSERT_TRUE(std::regex_search(flatHelp, inHelp, largest));
    ASSERT_TRUE(std::regex_search(flatPage, inPage, largest));
    EXPECT_EQ(inHelp[1], inPage[1]);
}

}  // namespace
}  // namespace installtest
