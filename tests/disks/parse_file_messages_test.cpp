/*
 * Checks what parseFile returns and shows when the index cannot be opened, when a heap request
 * fails, and when the parse succeeds. A failure test sets up a temporary CD as drive X and passes
 * the DOS path to parseWithKit, which queues the answers before the parse starts and brings back
 * the captured screen. expectErrorBox then judges that screen through rowOf. The two table-driven
 * tests also compare the outstanding heap count before and after, so a buffer kept after a failure
 * makes them fail.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "cd_fixture.h"
#include "disks/image_index.h"
#include "driver_lists.h"
#include "fixture/as_nobody.h"
#include "kit/terminal/keys.h"
#include "platform/heap.h"
#include "support/kit_session.h"
#include "support/scripted_terminal.h"

namespace {

using disks_test::DriverLists;
using disks_test::indexDosPath;
using disks_test::TempCd;

constexpr const char* bufFailed = "parseFile: Malloc of buf failed!";
constexpr const char* fieldsFailed =
    "Malloc of cScsiDriver, cEthDriver, cCDDriver or cNumber failed!";

// What one error box showed, and that it was the only one.
struct Shown {
    // Text of the first box only; a second box raises the count but does not replace it.
    std::string screen;
    int boxes = 0;
};

// Runs parseFile on the scripted terminal, answering each box with Enter.
Shown parseWithKit(const char* path, const std::function<void()>& before = {}) {
    // The session is built on the terminal, so the terminal must be declared first and outlive it.
    kit::ScriptedTerminal term;
    testsupport::KitSession session(term);
    Shown shown;
    for (int i = 0; i < 2; ++i) {  // a second box would be a fault
        term.then([&] {
            if (++shown.boxes == 1) shown.screen = term.text();
        });
        term.key(keys::ENTER);
    }
    // Runs after the terminal, the session and the script are set up, so a failure armed here
    // counts from parseFile's own requests.
    if (before) before();
    EXPECT_EQ(disks::parseFile(path), 0);
    // Requests are numbered from 1, so 0 selects none and a failure armed for this case does not
    // reach later code.
    platform::heapFailAt(0);
    return shown;
}

// The lines of the screen, to check that the path stands on the line below.
int rowOf(const std::string& screen, const std::string& text) {
    int row = 0;
    std::size_t start = 0;
    // The equality lets the empty line after a final line end be looked at too.
    while (start <= screen.size()) {
        const std::size_t end = screen.find('\n', start);
        const std::string line = screen.substr(start, end == std::string::npos ? end : end - start);
        if (line.find(text) != std::string::npos) return row;
        if (end == std::string::npos) break;
        start = end + 1;
        ++row;
    }
    return -1;
}

// The given lines must stand on consecutive rows: rows 10 and 11 pass, 10 and 12 fail. A missing
// line gives -1, which fails by itself and skips the neighbour check for the line after it.
void expectErrorBox(const Shown& shown, const std::vector<std::string>& lines) {
    EXPECT_EQ(shown.boxes, 1) << "exactly one box";
    EXPECT_NE(shown.screen.find("Error"), std::string::npos) << shown.screen;
    EXPECT_NE(shown.screen.find("   OK   "), std::string::npos) << shown.screen;
    int previous = -1;
    for (const std::string& line : lines) {
        const int row = rowOf(shown.screen, line);
        EXPECT_GE(row, 0) << "missing \"" << line << "\"" << shown.screen;
        if (previous >= 0) {
            EXPECT_EQ(row, previous + 1) << line << shown.screen;
        }
        previous = row;
    }
}

struct OpenCase {
    const char* name;
    std::function<void(const TempCd&)> prepare;
    bool asNobody = false;  // root reads any file: the index is read as nobody
};
[[maybe_unused]] void PrintTo(const OpenCase& row, std::ostream* out) { *out << row.name; }

const OpenCase openCases[] = {
    {"MissingIndex", [](const TempCd&) {}},
    {"DirectoryInsteadOfIndex",
     [](const TempCd& cd) { std::filesystem::create_directories(cd.host(disks_test::indexHostPart)); }},
    {"UnreadableIndex",
     [](const TempCd& cd) {
         std::filesystem::permissions(cd.writeIndex("0;A;B;C\n"), std::filesystem::perms::none);
     },
     true},
};

class CannotOpenCases : public testing::TestWithParam<OpenCase> {};

TEST_P(CannotOpenCases, ShowsCanNotOpenWithThePath) {
    TempCd cd;
    GetParam().prepare(cd);
    DriverLists lists;
    // Taken once the lists exist, so that their own set-up is not counted against parseFile.
    const long heapBefore = platform::heapOutstanding();
    std::optional<testfixture::AsNobody> nobody;
    // Must follow prepare, which creates the file and takes its permissions away as the starting
    // user.
    if (GetParam().asNobody) nobody.emplace(std::initializer_list<std::filesystem::path>{cd.host("")});
    ASSERT_TRUE(!nobody || nobody->ok());
    const Shown shown = parseWithKit(indexDosPath);
    nobody.reset();
    expectErrorBox(shown, {"Can not open", indexDosPath});
    EXPECT_EQ(platform::heapOutstanding(), heapBefore);
    EXPECT_TRUE(disks::listIsEmpty(disks::driverChoices().scsiList.get()));
}

INSTANTIATE_TEST_SUITE_P(Table, CannotOpenCases, testing::ValuesIn(openCases),
                         disks_test::CaseName{});

TEST(ParseFileMessages, ShortVersionLineNamesNoFile) {
    TempCd cd;
    cd.write("images/version", "1.0\n");
    // An index does exist under 1.0, so the failure comes from the line end kept in the version
    // text, not from an absent file.
    cd.write("images/1.0/image.idx", "0;A;B;C\n");
    std::array<char, disks::lineBufferSize> version{}, path{};
    ASSERT_TRUE(disks::readVersionText("X:\\images\\version", version.data(), disks::lineBufferSize));
    disks::buildIndexPath(path.data(), path.size(), 'X', version.data());
    DriverLists lists;
    const Shown shown = parseWithKit(path.data());
    // The line end kept in the version text breaks the path over two lines.
    expectErrorBox(shown, {"Can not open", "X:\\images\\1.0", "\\image.idx"});
}

struct HeapCase {
    const char* name;
    // With the test's index, requests 1 and 2 are the shared buffers, 3 to 6 the first data line's
    // field buffers, and 7 to 12 its three pairs of copy and node. The second data line starts at
    // 13, so 15 is its third field buffer. The header line adds nothing to the count.
    int failingRequest;  // counted from the start of parseFile
    const char* message;
};
[[maybe_unused]] void PrintTo(const HeapCase& row, std::ostream* out) { *out << row.name; }

// Requests: the line buffer, the message buffer, then per data line the four
// field buffers, and for each of the three fields its copy and its node.
const HeapCase heapCases[] = {
    {"LineBuffer", 1, bufFailed},
    {"MessageBuffer", 2, bufFailed},
    {"FirstFieldBuffer", 3, fieldsFailed},
    {"LastFieldBuffer", 6, fieldsFailed},
    {"CopyOfScsiName", 7, fieldsFailed},
    {"NodeOfScsiName", 8, fieldsFailed},
    {"NodeOfCdName", 12, fieldsFailed},
    {"FieldBufferOfSecondLine", 15, fieldsFailed},
};

class HeapFailureCases : public testing::TestWithParam<HeapCase> {};

TEST_P(HeapFailureCases, ShowsItsMessageAndLeaksNothing) {
    TempCd cd;
    cd.writeIndex("# header\n0;A;B;C\n1;D;E;F\n");
    DriverLists lists;
    const long heapBefore = platform::heapOutstanding();
    const int nth = GetParam().failingRequest;
    const Shown shown = parseWithKit(indexDosPath, [nth] { platform::heapFailAt(nth); });
    expectErrorBox(shown, {GetParam().message});
    // An entry owns two blocks, its copy and its node. When request 15 fails, the first line's
    // three entries remain, so the count may be 6 higher; when request 7 fails, nothing has been
    // appended and it must be unchanged.
    EXPECT_EQ(platform::heapOutstanding(), heapBefore + 2 * lists.entries())
        << "nothing but the entries appended before the failure";
}

INSTANTIATE_TEST_SUITE_P(Table, HeapFailureCases, testing::ValuesIn(heapCases),
                         disks_test::CaseName{});

TEST(ParseFileMessages, SuccessShowsNoBox) {
    TempCd cd;
    cd.writeIndex("0;A;B;C\n");
    DriverLists lists;
    kit::ScriptedTerminal term;
    testsupport::KitSession session(term);
    bool asked = false;
    // The step is queued without a key after it: it would run only if the parse turned to the
    // terminal for input, as a box does.
    term.then([&] { asked = true; });
    EXPECT_EQ(disks::parseFile(indexDosPath), 1);
    EXPECT_FALSE(asked);
}

}  // namespace
