// The CD image reader process: confined before it reads, and a reader that
// hangs in a damaged image, aborts or makes a call outside its filter gives
// the answer of a damaged CD, the next read starting a fresh one.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/iso_image.h"
#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/cd_image.h"
#include "platform/cd_reader.h"
#include "platform/cd_reader_child.h"
#include "platform/cd_reader_wire.h"
#include "platform/cd_volume.h"
#include "platform/drive_files.h"
#include "platform/textfile.h"

namespace {

namespace fs = std::filesystem;
using testfixture::IsoNames;
using testfixture::ScopedEnv;
using testfixture::TempDir;

// A Rock Ridge CD, and the same with a continuation area that points back
// at itself on the record of its images folder.
struct Discs {
    TempDir dir;
    std::string good, looped;
    bool made = false;
    Discs() {
        dir.write("cd/images/version", "1.00\r\n");
        dir.write("cd/images/1.00/image.idx", "# index\r\n");
        good = dir.file("good.iso");
        looped = dir.file("looped.iso");
        std::string why;
        made = testfixture::makeIso(dir.file("cd"), good, IsoNames::rockRidge, why) &&
               testfixture::makeIso(dir.file("cd"), looped, IsoNames::rockRidge, why) &&
               testfixture::loopIsoContinuation(looped, "IMAGES");
    }
};

std::string versionOn() {
    platform::DosFile file;
    if (!file.open("D:\\images\\version")) return "";
    char line[64] = {};
    return file.getLine(line, sizeof line) ? line : "";
}

std::string statusLine(pid_t pid, const std::string& field) {
    const std::string status = testfixture::readFile("/proc/" + std::to_string(pid) + "/status").value_or("");
    const auto at = status.find(field + ":");
    if (at == std::string::npos) return "";
    const auto end = status.find('\n', at);
    std::string value = status.substr(at + field.size() + 1, end - at - field.size() - 1);
    value.erase(0, value.find_first_not_of(" \t"));
    return value;
}

TEST(CdReader, IsConfinedBeforeItReads) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    Discs discs;
    ASSERT_TRUE(discs.made);
    ScopedEnv drive("DOS_DRIVE_D", discs.good);
    ASSERT_EQ(versionOn(), "1.00\n");
    const pid_t reader = platform::cdReaderFor(discs.good)->pid();
    ASSERT_GT(reader, 0);
    EXPECT_EQ(statusLine(reader, "NoNewPrivs"), "1");
    EXPECT_EQ(statusLine(reader, "Seccomp"), "2");  // a filter
    EXPECT_EQ(statusLine(reader, "CapEff"), "0000000000000000");
    EXPECT_EQ(statusLine(reader, "CapPrm"), "0000000000000000");
    // Once the file is closed it holds its socket alone, not the image (the
    // close is told without an answer: it is waited for).
    const auto fds = [&] {
        std::vector<std::string> open;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(reader) + "/fd"))
            open.push_back(fd.path().filename().string());
        return open;
    };
    for (int i = 0; i < 500 && fds().size() > 1; ++i) ::usleep(2000);
    EXPECT_EQ(fds(), std::vector<std::string>{"0"});
}

// The parser loops for ever in the damaged image: the reader is killed
// after its deadline, the drive says why, and a good image at the same
// place is read by a fresh reader.
TEST(CdReader, ALoopingImageIsADamagedCdAndTheNextReadStartsAFreshReader) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    Discs discs;
    ASSERT_TRUE(discs.made);
    const std::string root = discs.dir.file("drive.iso");
    fs::copy_file(discs.looped, root);
    ScopedEnv drive("DOS_DRIVE_D", root);
    const std::string problem = platform::driveProblem("D:\\");
    EXPECT_NE(problem.find(platform::cdImageUnreadable), std::string::npos) << problem;
    EXPECT_NE(problem.find(root), std::string::npos) << problem;
    const auto reader = platform::cdReaderFor(root);
    EXPECT_EQ(reader->endedBy(), 0) << "it was to be killed by us, not end by itself";
    EXPECT_FALSE(platform::dosFileExists("D:\\images\\version"));
    // The disc replaced: a new file at the same path.
    fs::copy_file(discs.good, root + ".new");
    fs::rename(root + ".new", root);
    EXPECT_EQ(versionOn(), "1.00\n");
    EXPECT_GT(reader->pid(), 0);
}

// Served in this process: the same directory and bytes, no
// child, and a reader started later in a child again.
TEST(CdReader, InThisProcessReadsAsTheChildDoes) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    Discs discs;
    ASSERT_TRUE(discs.made);
    const std::string here = discs.dir.file("here.iso");
    fs::copy_file(discs.good, here);
    platform::setCdReadersInProcess(true);
    {
        ScopedEnv drive("DOS_DRIVE_D", here);
        EXPECT_EQ(versionOn(), "1.00\n");
        EXPECT_TRUE(platform::dosFileExists("D:\\images\\1.00\\image.idx"));
        EXPECT_FALSE(platform::dosFileExists("D:\\images\\none"));
        EXPECT_EQ(platform::cdReaderFor(here)->pid(), -1);
    }
    platform::setCdReadersInProcess(false);
    ScopedEnv drive("DOS_DRIVE_D", discs.good);
    EXPECT_EQ(versionOn(), "1.00\n");
    EXPECT_GT(platform::cdReaderFor(discs.good)->pid(), 0);
}

// Served in this process, an answer larger than its socket holds is taken
// off the other end while it is sent: nothing of it is lost, and the one
// thread never waits for room.
TEST(CdReaderServer, AnAnswerLargerThanItsSocketHoldsIsTakenWhileSent) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    std::set<std::string> written{"."};  // the root, as libarchive names it
    for (int i = 0; i < 300; ++i) {
        const std::string name = "f" + std::to_string(i) + std::string(40, 'n');
        dir.write("cd/" + name, "x");
        written.insert(name);
    }
    std::string why;
    ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), dir.file("many.iso"), IsoNames::rockRidge, why)) << why;
    ASSERT_TRUE(platform::prepareCdReading(why)) << why;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair), 0);
    // As little room as the kernel gives: the index (some 15 KB) does not fit.
    for (int end : pair) {
        const int bytes = 1;
        ::setsockopt(end, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    }
    std::string taken;
    int whileFull = 0;
    const auto takeWaiting = [&] {
        char chunk[4096];
        const ssize_t n = ::recv(pair[0], chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) taken.append(chunk, static_cast<std::size_t>(n));
        return n > 0;
    };
    platform::CdReaderServer server(pair[1], "", [&] {
        ++whileFull;
        return takeWaiting();
    });
    const int image = ::open(dir.file("many.iso").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(image, 0);
    ASSERT_TRUE(platform::cdreader::sendMessage(pair[0], platform::cdreader::Kind::index, {}, image));
    ::close(image);
    ASSERT_TRUE(server.serveOne());
    while (takeWaiting()) {
    }
    ::close(pair[0]);
    EXPECT_GT(whileFull, 0) << "the answer fitted: the case is not shown";
    // Every entry of every message, up to the end of the index.
    std::set<std::string> found;
    bool ended = false;
    std::string_view rest = taken;
    const auto take = [&rest](void* into, std::size_t n) {
        if (rest.size() < n) return false;
        std::memcpy(into, rest.data(), n);
        rest.remove_prefix(n);
        return true;
    };
    while (!rest.empty() && !ended) {
        platform::cdreader::Header header{};
        ASSERT_TRUE(take(&header, sizeof header));
        ASSERT_LE(header.length, rest.size());
        std::string_view payload = rest.substr(0, header.length);
        rest.remove_prefix(header.length);
        if (header.kind == platform::cdreader::Kind::progress) continue;
        if (header.kind == platform::cdreader::Kind::indexed) {
            ASSERT_GE(payload.size(), 9u);
            payload.remove_prefix(payload[8] ? 9 + 2048 : 9);
            ended = true;
        } else {
            ASSERT_EQ(header.kind, platform::cdreader::Kind::entries);
        }
        // u8 kind, u32 ordinal, u64 size, u64 stretch, then two texts.
        while (!payload.empty()) {
            ASSERT_GE(payload.size(), 25u);
            payload.remove_prefix(21);
            std::string name;
            for (int text = 0; text < 2; ++text) {
                std::uint32_t length = 0;
                ASSERT_GE(payload.size(), sizeof length);
                std::memcpy(&length, payload.data(), sizeof length);
                payload.remove_prefix(sizeof length);
                ASSERT_LE(length, payload.size());
                if (text == 0) name = payload.substr(0, length);
                payload.remove_prefix(length);
            }
            found.insert(name);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(rest.empty());
    EXPECT_EQ(found, written);
}

struct Fault {
    const char* name;
    platform::cdreader::Kind request;
    int signal;  // that ends the reader
};

// An abort's own raise is a call outside the filter: it ends by SIGSYS too.

void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class CdReaderFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(CdReaderFaults, GiveTheAnswerOfADamagedCd) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    Discs discs;
    ASSERT_TRUE(discs.made);
    ScopedEnv drive("DOS_DRIVE_D", discs.good);
    const auto reader = platform::cdReaderFor(discs.good);
    ASSERT_TRUE(reader->askForTest(GetParam().request));
    platform::forgetCdImages();
    const std::string problem = platform::driveProblem("D:\\");
    EXPECT_NE(problem.find(platform::cdImageUnreadable), std::string::npos) << problem;
    EXPECT_EQ(reader->endedBy(), GetParam().signal);
    platform::forgetCdImages();
    EXPECT_EQ(versionOn(), "1.00\n") << "no fresh reader";
}

INSTANTIATE_TEST_SUITE_P(Cases, CdReaderFaults,
                         ::testing::Values(Fault{"Abort", platform::cdreader::Kind::abort, SIGSYS},
                                           Fault{"ForbiddenCall", platform::cdreader::Kind::forbidden, SIGSYS}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
