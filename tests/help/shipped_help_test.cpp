// The help text that ships with the program: every help name that F1 can ask
// for has its topic, every link and Prev/Next name leads somewhere, and the
// lines keep to what the help reader and the 80-column help window take.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tables/app_name.h"
#include "kitfiles/help_index.h"
#include "tables/driver_dialogs.h"
#include "tables/main_menu.h"
#include "tables/make_disks_dialogs.h"
#include "tables/tool_dialogs.h"

namespace {

constexpr const char* helpSource = TOLVANE_SOURCE_DIR "/help/tolvane.txt";
constexpr const char* builtHelp = TOLVANE_BUILD_DIR "/Tolvane Disk Utility";
constexpr std::size_t longestLine = 159;  // newline included
constexpr std::size_t longestTarget = 49;
// A help window is the measured width plus 6 columns wide; it must fit the
// 80 columns of the smallest screen.
constexpr int widestText = 74;

struct Link {
    char kind = 0;
    std::string target;
};

struct Topic {
    std::string name, prevName, nextName, title;
    int firstLine = 0;  // line number of the name line, for messages
    std::vector<std::string> text;
    std::vector<Link> links;
};

struct HelpText {
    std::vector<std::string> lines;  // without newlines, comments kept
    std::vector<Topic> topics;
    std::vector<std::string> faults;
};

// The name between the first '<' at or after from and the next '>'.
std::optional<std::string> bracketedName(std::string_view line, std::size_t from) {
    const auto open = line.find('<', from);
    if (open == std::string_view::npos) return std::nullopt;
    const auto close = line.find('>', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(open + 1, close - open - 1));
}

// Length with the newline, less 4 per '[', less every '<' to '>' group.
int measuredWidth(std::string_view line) {
    int width = static_cast<int>(line.size()) + 1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '[') width -= 4;
        if (line[i] == '<') {
            const auto close = line.find('>', i + 1);
            if (close == std::string_view::npos) break;
            width -= static_cast<int>(close - i + 1);
            i = close;
        }
    }
    return width;
}

void parseLinks(Topic& topic, std::string_view line, int number, std::vector<std::string>& faults) {
    for (std::size_t at = line.find('['); at != std::string_view::npos; at = line.find('[', at + 1)) {
        if (at + 1 >= line.size() || (line[at + 1] != '.' && line[at + 1] != '*')) continue;
        const auto close = line.find(']', at + 3);
        const auto target = close == std::string_view::npos ? std::nullopt : bracketedName(line, close);
        if (!target || line.find('<', close) != close + 1) {
            faults.push_back("line " + std::to_string(number) + ": a link without its ]<target>");
            continue;
        }
        topic.links.push_back({line[at + 1], *target});
        at = close;
    }
}

// Reads the text as the help reader does (comments skipped, topics from the
// first '<' line to "<end>"), noting every fault instead of stopping.
HelpText readHelpText(const std::string& path) {
    HelpText help;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) help.lines.push_back(line);

    enum class Expect { Preamble, Header, Title, Text } expect = Expect::Preamble;
    for (std::size_t i = 0; i < help.lines.size(); ++i) {
        const std::string_view line = help.lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.starts_with(';')) continue;
        if (line.starts_with("<end>")) break;
        if (line.starts_with('<')) {
            const auto close = line.find('>');
            if (close == std::string_view::npos) {
                help.faults.push_back("line " + std::to_string(number) + ": a name line without its '>'");
                expect = Expect::Preamble;
                continue;
            }
            Topic topic;
            topic.name = std::string(line.substr(1, close - 1));
            topic.firstLine = number;
            help.topics.push_back(std::move(topic));
            expect = Expect::Header;
            continue;
        }
        if (expect == Expect::Preamble) continue;
        Topic& topic = help.topics.back();
        if (expect == Expect::Header && line.starts_with('[')) {
            const bool prev = line.starts_with("[<<]");
            if (!prev && !line.starts_with("[>>]")) {
                help.faults.push_back("line " + std::to_string(number) + ": a header line of no known kind");
                continue;
            }
            const auto name = bracketedName(line, 4);
            if (!name) help.faults.push_back("line " + std::to_string(number) + ": a header line without <name>");
            else (prev ? topic.prevName : topic.nextName) = *name;
            continue;
        }
        if (expect == Expect::Header) {
            topic.title = std::string(line);
            expect = Expect::Text;
            continue;
        }
        topic.text.emplace_back(line);
        parseLinks(topic, line, number, help.faults);
    }
    return help;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != '?' && b[i] != '?' && lower(a[i]) != lower(b[i])) return false;
    return true;
}

const Topic* findTopic(const HelpText& help, std::string_view name) {
    for (const Topic& topic : help.topics)
        if (sameName(topic.name, name)) return &topic;
    return nullptr;
}

// Generic controls carry these names; F1 on them falls through to the
// dialog's topic, so they must have none. About is reached only by F1 itself.
const std::set<std::string, std::less<>> fallThroughNames{"ID_OK", "ID_CANCEL", "ID_TEXT"};
constexpr std::string_view neverAsked = "ID_ABOUT";

// Every name that F1 may ask for, from the program's own tables.
std::set<std::string> askedNames() {
    std::set<std::string> names{tables::appName, "MsgBox", "DIALOG", "MESSAGEBOX", "ERRORBOX"};
    for (const PullDownDef& menu : tables::MainMenu.menus)
        for (const MenuItemDef& item : menu.items)
            if (item.help) names.insert(item.help);
    for (const DialogDef* dialog :
         {&tables::MakeDisksDlg, &tables::SelectDrives, &tables::TolvaneInfo, &tables::SelectScsiDlg,
          &tables::SelectEthernetDlg, &tables::SelectCDRomDlg, &tables::Warning, &tables::DosInfo}) {
        names.insert(dialog->helpName);
        for (const ControlDef& control : dialog->controls)
            if (control.help) names.insert(control.help);
    }
    names.erase(std::string(neverAsked));
    for (const auto& name : fallThroughNames) names.erase(name);
    return names;
}

class ShippedHelp : public testing::Test {
protected:
    static const HelpText& help() {
        static const HelpText text = readHelpText(helpSource);
        return text;
    }
};

TEST_F(ShippedHelp, IsWellFormed) {
    ASSERT_GT(help().topics.size(), 30u) << "no help text read from " << helpSource;
    for (const auto& fault : help().faults) ADD_FAILURE() << fault;
    for (std::size_t i = 0; i < help().lines.size(); ++i) {
        const std::string& line = help().lines[i];
        EXPECT_LE(line.size() + 1, longestLine) << "line " << i + 1;
        for (const char c : line)
            EXPECT_TRUE(static_cast<unsigned char>(c) < 128 && c != '\r' && c != '\t')
                << "line " << i + 1 << " holds a byte the help window cannot show plainly";
    }
}

TEST_F(ShippedHelp, HasATopicForEveryNameThatF1AsksFor) {
    for (const auto& name : askedNames()) EXPECT_NE(findTopic(help(), name), nullptr) << "no topic " << name;
}

TEST_F(ShippedHelp, HasNoTopicForGenericControls) {
    for (const auto& name : fallThroughNames) EXPECT_EQ(findTopic(help(), name), nullptr) << name;
}

TEST_F(ShippedHelp, EveryTopicHasATitleAndTextThatFitsTheScreen) {
    std::set<std::string> seen;
    for (const Topic& topic : help().topics) {
        EXPECT_TRUE(seen.insert(topic.name).second) << "topic " << topic.name << " twice";
        EXPECT_FALSE(topic.title.empty()) << topic.name;
        EXPECT_FALSE(topic.text.empty()) << topic.name << " has no text";
        for (const auto& line : topic.text) EXPECT_LE(measuredWidth(line), widestText) << topic.name << ": " << line;
    }
}

TEST_F(ShippedHelp, EveryLinkLeadsToATopic) {
    for (const Topic& topic : help().topics)
        for (const Link& link : topic.links) {
            EXPECT_LE(link.target.size(), longestTarget) << topic.name << " -> " << link.target;
            EXPECT_NE(findTopic(help(), link.target), nullptr) << topic.name << " links to " << link.target;
        }
}

TEST_F(ShippedHelp, PrevAndNextFormOneChainInReadingOrder) {
    for (const Topic& topic : help().topics) {
        if (!topic.nextName.empty()) {
            const Topic* next = findTopic(help(), topic.nextName);
            ASSERT_NE(next, nullptr) << topic.name << " has Next " << topic.nextName;
            EXPECT_TRUE(sameName(next->prevName, topic.name)) << topic.name << " -> " << next->name;
        }
        if (!topic.prevName.empty()) {
            const Topic* prev = findTopic(help(), topic.prevName);
            ASSERT_NE(prev, nullptr) << topic.name << " has Prev " << topic.prevName;
            EXPECT_TRUE(sameName(prev->nextName, topic.name)) << prev->name << " -> " << topic.name;
        }
    }
    // From the application's topic, Next visits every chained topic once.
    std::set<std::string> chained;
    for (const Topic* topic = findTopic(help(), tables::appName); topic;
         topic = topic->nextName.empty() ? nullptr : findTopic(help(), topic->nextName)) {
        ASSERT_TRUE(chained.insert(topic->name).second) << "the chain loops at " << topic->name;
    }
    for (const Topic& topic : help().topics) {
        if (!topic.prevName.empty() || !topic.nextName.empty()) {
            EXPECT_TRUE(chained.contains(topic.name)) << topic.name << " is on another chain";
        }
    }
    for (const auto& name : askedNames()) EXPECT_TRUE(chained.contains(findTopic(help(), name)->name)) << name;
}

// A topic outside the chain is a definition: reached by a '*' link, and
// never by a cross-reference, which would leave the reader without Prev/Next.
TEST_F(ShippedHelp, TopicsOutsideTheChainAreDefinitions) {
    std::map<std::string, std::set<char>> reachedBy;
    for (const Topic& topic : help().topics)
        for (const Link& link : topic.links)
            if (const Topic* target = findTopic(help(), link.target)) reachedBy[target->name].insert(link.kind);
    for (const Topic& topic : help().topics) {
        if (!topic.prevName.empty() || !topic.nextName.empty()) continue;
        EXPECT_TRUE(reachedBy[topic.name].contains('*')) << topic.name << " is reached by no definition link";
        EXPECT_FALSE(reachedBy[topic.name].contains('.')) << topic.name << " is a cross-reference target";
    }
}

// F1 on the main screen centres the application's topic. Shown whole (a
// window of its lines plus 7 rows), it leaves the title line and the menu
// bar of a 25-line screen free.
TEST_F(ShippedHelp, TheApplicationTopicFitsBelowTheMenuBar) {
    const Topic* topic = findTopic(help(), tables::appName);
    ASSERT_NE(topic, nullptr);
    constexpr int screenLines = 25;
    const int windowLines = static_cast<int>(topic->text.size()) + 7;
    EXPECT_GE((screenLines - windowLines) / 2, 2) << topic->text.size() << " lines";
}

TEST_F(ShippedHelp, DefinesTheTermsItUses) {
    for (const char* term : {"image index", "boot image", "drive letter", "DOS path", "root disk", "rescue disk"})
        EXPECT_NE(findTopic(help(), term), nullptr) << term;
}

// The drive letters and their defaults are what the platform layer uses.
TEST_F(ShippedHelp, TellsTheDriveLettersAndTheirDefaults) {
    const Topic* drives = findTopic(help(), "Drive letters");
    ASSERT_NE(drives, nullptr);
    std::string text;
    for (const auto& line : drives->text) text += line + '\n';
    for (const char* fact : {"DOS_DRIVE_X", "A   /dev/fd0", "C   /  ", "D   /media/cdrom"})
        EXPECT_NE(text.find(fact), std::string::npos) << fact;
}

// The help files the build leaves beside the program, read by the kit's
// own index, hold the topics of the source: the compressed form (tried
// first), and the plain-text form alone in a folder of its own.
void expectIndexOfSource(const std::string& basePath, const HelpText& source) {
    kitfiles::HelpIndex index;
    ASSERT_TRUE(index.load(basePath)) << "no help file at " << basePath;
    EXPECT_EQ(index.size(), source.topics.size());
    for (const Topic& topic : source.topics) {
        const kitfiles::HelpTopic* found = index.find(topic.name);
        ASSERT_NE(found, nullptr) << topic.name;
        EXPECT_EQ(found->prevName, topic.prevName) << topic.name;
        EXPECT_EQ(found->nextName, topic.nextName) << topic.name;
        EXPECT_EQ(found->lineCount, static_cast<int>(topic.text.size())) << topic.name;
    }
}

TEST_F(ShippedHelp, TheBuiltCompressedFileIndexesEveryTopic) {
    ASSERT_TRUE(std::filesystem::exists(std::string(builtHelp) + ".hlp"));
    expectIndexOfSource(builtHelp, help());
}

TEST_F(ShippedHelp, TheBuiltPlainTextFileIndexesEveryTopic) {
    const auto dir = std::filesystem::temp_directory_path() / ("tolvane-help-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(builtHelp) + ".TXT", dir / "Tolvane Disk Utility.TXT",
                               std::filesystem::copy_options::overwrite_existing);
    expectIndexOfSource((dir / "Tolvane Disk Utility").string(), help());
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The topic's text with its line breaks as single blanks.
std::string flowed(const Topic& topic) {
    std::string text;
    for (const auto& line : topic.text) {
        if (!text.empty()) text += ' ';
        text += line;
    }
    return text;
}

TEST_F(ShippedHelp, TheToolTopicsQuoteTheWholeFailureText) {
    const std::pair<const char*, const char*> quoted[] = {
        {"ID_DEFRAG", "\"defrag.exe couldn't be started.  Exit to DOS and try running it from there.\""},
        {"ID_FDISK", "\"fdisk.exe couldn't be started.  Exit to DOS and try running it from there.\""},
    };
    for (const auto& [name, text] : quoted) {
        const Topic* topic = findTopic(help(), name);
        ASSERT_NE(topic, nullptr) << name;
        EXPECT_NE(flowed(*topic).find(text), std::string::npos) << name << ": " << flowed(*topic);
    }
}

}  // namespace
