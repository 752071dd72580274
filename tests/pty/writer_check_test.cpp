// The check before a write, as the program shows it: our writer held part
// way through its check, and at the check's end, while the "Writing disk..."
// notice's progress line tells the check's percentage and then what vouched
// for the image. The success box afterwards is the usual one.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "fixture/digest.h"
#include "pty/writer_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace writertest;
using termtest::ProgramRun;
using termtest::RunSettings;

const std::string bootImage(floppyBytes, 'b');

struct CheckCase {
    const char* name;
    const char* listAt;  // below the CD; "" for none
    std::string list;
    const char* hold;     // the check's percentage the writer is held at
    std::string shown;    // on the notice's progress line; "" for the percentage
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const std::string bootLine = testfixture::sha256Hex(bootImage) + "  images/1.00/boot0001.img\n";

const std::vector<CheckCase> checkCases{
    {"PercentageWhileChecking", "SHA256SUMS", bootLine, "check 40", ""},
    // The list as the program named the image: the CD letter as typed (d).
    {"ListThatVouched", "SHA256SUMS", bootLine, "check 100", "checked against d:\\SHA256SUMS"},
    // Wider than the line: the list's path is cut in the middle.
    {"ListInTheImagesFolder", "images/1.00/SHA256SUMS", testfixture::sha256Hex(bootImage) + " *boot0001.img\n",
     "check 100", "checked against ...s\\1.00\\SHA256SUMS"},
    {"NoListNamesTheImage", "", "", "check 100", "no checksum list names this image"},
};

class WriterCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(WriterCheck, ShownOnTheNoticesProgressLine) {
    const CheckCase& c = GetParam();
    ProgramFolder folder;
    testfixture::TempDir scratch;
    const fs::path floppy = scratch.path() / "floppy.img";
    const fs::path release = scratch.path() / "release";
    RunSettings settings;
    settings.program = folder.program().string();
    settings.extraEnv = {"DOS_DRIVE_A=" + floppy.string(),
                         std::string("RAWRITE_TEST_HOLD=") + c.hold + " " + release.string()};
    ProgramRun run(settings);
    auto& p = run.pty();
    makeCd(run.dir() / "cd", bootImage);
    if (*c.listAt) std::ofstream(run.dir() / "cd" / c.listAt) << c.list;
    walkToBootQuestion(run);
    p.send("y");
    ASSERT_TRUE(p.waitForText("Writing disk...", stepMs)) << run.dump();

    if (c.shown.empty()) {
        // The bar and the percentage, as in the other phases.
        static const std::regex checking(R"(Checking +(\d+)%)");
        std::smatch m;
        std::string text;
        ASSERT_TRUE(p.waitFor([&] { return std::regex_search(text = p.screenText(), m, checking) && std::stoi(m[1].str()) >= 40; },
                              stepMs))
            << run.dump();
        const int percent = std::stoi(m[1].str());
        EXPECT_LT(percent, 100);
        const auto [x, y] = p.find("Checking ");
        const std::string row = p.row(y);
        std::size_t full = 0;
        for (std::size_t at = row.find("\u2588"); at != std::string::npos; at = row.find("\u2588", at + 1)) ++full;
        EXPECT_EQ(full, static_cast<std::size_t>(percent * 20 / 100)) << row;
    } else {
        ASSERT_TRUE(p.waitForText(c.shown, stepMs)) << run.dump();
        const auto notice = windowWith(p, "Writing disk...");
        ASSERT_TRUE(notice.has_value()) << run.dump();
        const auto [x, y] = p.find(c.shown);
        EXPECT_TRUE(notice->holds(x, y) && notice->holds(x + static_cast<int>(c.shown.size()) - 1, y)) << run.dump();
        EXPECT_FALSE(p.contains("Checking")) << run.dump();
    }
    EXPECT_TRUE(p.contains("     Please wait...")) << "the notice's own lines stay" << run.dump();
    std::ofstream{release};

    ASSERT_TRUE(p.waitForText("Disk Created Successfully", stepMs)) << run.dump();
    std::optional<Area> box;
    ASSERT_TRUE(p.waitFor([&] { return (box = windowWith(p, "Disk Created Successfully")) && settled(p); }, stepMs))
        << run.dump();
    EXPECT_EQ(boxText(p, *box).find("checked"), std::string::npos) << "the success box stays as it is";
    finishRun(run);
}

INSTANTIATE_TEST_SUITE_P(Checks, WriterCheck, ::testing::ValuesIn(checkCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
