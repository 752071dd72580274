// The writer never writes the CD it reads the image from, by whatever name
// the floppy drive is given: the CD's loop device itself or another node of
// it, a loop device over the CD image, the file behind the CD's loop device,
// the CD folder or anything inside it. Real ISO images and loop devices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "child_run.h"
#include "files.h"
#include "fixture/iso_image.h"
#include "fixture/temp_dir.h"
#include "system_tools.h"

namespace rawrite_test {
namespace {

namespace fs = std::filesystem;
using testfixture::TempDir;

struct CdCase {
    const char* name;
    std::string image;                       // -f; "{dir}" is the case's folder
    std::map<std::string, std::string> env;  // "{loop}": a loop device over the CD image, "{node}" another node of it
    int exitCode;
    const char* errorHas = "";
};

void PrintTo(const CdCase& c, std::ostream* out) { *out << c.name; }

const std::string dosImage = "D:\\images\\rescue.img";

const std::vector<CdCase> cdCases{
    {"CdLoopDeviceAsFloppyToo", dosImage, {{"DOS_DRIVE_D", "{loop}"}, {"DOS_DRIVE_A", "{loop}"}}, 12,
     "refusing to write A: ({loop}): it is the CD drive D:"},
    {"CdDeviceUnderAnotherNode", dosImage, {{"DOS_DRIVE_D", "{loop}"}, {"DOS_DRIVE_A", "{node}"}}, 12,
     "it is the CD drive D:"},
    {"LoopDeviceOverTheCdImage", dosImage, {{"DOS_DRIVE_D", "{dir}/cd.iso"}, {"DOS_DRIVE_A", "{loop}"}}, 12,
     "it is a loop device over the CD image of D:"},
    {"FileBehindTheCdLoopDevice", dosImage, {{"DOS_DRIVE_D", "{loop}"}, {"DOS_DRIVE_A", "{dir}/cd.iso"}}, 12,
     "it is the file behind the CD drive D:"},
    {"TheCdFolderItself", dosImage, {{"DOS_DRIVE_D", "{dir}/cd"}, {"DOS_DRIVE_A", "{dir}/cd/"}}, 12,
     "it lies inside the CD drive D: ({dir}/cd)"},
    {"AFolderInsideTheCdFolder", dosImage, {{"DOS_DRIVE_D", "{dir}/cd"}, {"DOS_DRIVE_A", "{dir}/cd/images"}}, 12,
     "it lies inside the CD drive D: ({dir}/cd)"},
    {"AFileInsideTheCdFolder", dosImage, {{"DOS_DRIVE_D", "{dir}/cd"}, {"DOS_DRIVE_A", "{dir}/cd/floppy.img"}},
     12, "it lies inside the CD drive D: ({dir}/cd)"},
    {"HostPathOnTheCdFolder", "{dir}/cd/images/rescue.img",
     {{"DOS_DRIVE_D", "{dir}/cd"}, {"DOS_DRIVE_A", "{dir}/cd/"}}, 12, "it lies inside the CD drive D: ({dir}/cd)"},
    {"ImageReadFromTheFloppyLetter", "A:\\images\\rescue.img", {{"DOS_DRIVE_A", "{dir}/cd"}}, 12,
     "it is the drive the image is read from"},
    // Beside the CD, the same drives are written as ever.
    {"CdOnALoopDeviceFloppyElsewhere", dosImage,
     {{"DOS_DRIVE_D", "{loop}"}, {"DOS_DRIVE_A", "{dir}/floppy.img"}}, 0},
    {"CdFolderFloppyFolderBeside", dosImage, {{"DOS_DRIVE_D", "{dir}/cd"}, {"DOS_DRIVE_A", "{dir}/floppies/"}}, 0},
};

std::string substituted(std::string text, const std::map<std::string, std::string>& names) {
    for (const auto& [name, value] : names)
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) text.replace(at, name.size(), value);
    return text;
}

// Every file below a folder with its bytes: what the CD is.
std::map<std::string, std::string> treeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        tree[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path()) : "(folder)";
    return tree;
}

class CdAsTarget : public ::testing::TestWithParam<CdCase> {
protected:
    void SetUp() override {
        if (const auto why = whyNoLoopDevices()) GTEST_SKIP() << *why;
        if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
        writeFile(dir_.path() / "cd/images/rescue.img", patternBytes(floppyBytes, 11));
        std::string why;
        ASSERT_TRUE(testfixture::makeIso(dir_.path() / "cd", dir_.path() / "cd.iso", testfixture::IsoNames::plain, why))
            << why;
        fs::create_directory(dir_.path() / "floppies");
        // Writable, as a CD image attached by hand is unless asked otherwise.
        loop_ = std::make_unique<LoopDevice>(dir_.path() / "cd.iso");
        if (loop_->device().empty()) GTEST_SKIP() << "no loop device to be had";
        struct stat st {};
        ASSERT_EQ(::stat(loop_->device().c_str(), &st), 0);
        const fs::path node = dir_.path() / "cd-node";
        ASSERT_EQ(::mknod(node.c_str(), S_IFBLK | 0600, st.st_rdev), 0);
        names_ = {{"{dir}", dir_.path().string()}, {"{loop}", loop_->device()}, {"{node}", node.string()}};
    }
    TempDir dir_;
    std::unique_ptr<LoopDevice> loop_;
    std::map<std::string, std::string> names_;
};

TEST_P(CdAsTarget, IsNeverWritten) {
    const CdCase& c = GetParam();
    const std::string iso = readFile(dir_.path() / "cd.iso");
    const auto tree = treeOf(dir_.path() / "cd");
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", substituted(c.image, names_), "-d", "A:", "-n"};
    for (const auto& [name, value] : c.env) run.env[name] = substituted(value, names_);
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_NE(result.err.find(substituted(c.errorHas, names_)), std::string::npos) << result.err;
    EXPECT_TRUE(sameBytes(readFile(dir_.path() / "cd.iso"), iso)) << "the CD image was written";
    EXPECT_TRUE(sameBytes(readFile(loop_->device()), iso)) << "the CD's loop device was written";
    EXPECT_EQ(treeOf(dir_.path() / "cd"), tree) << "the CD folder was written";
}

INSTANTIATE_TEST_SUITE_P(Targets, CdAsTarget, ::testing::ValuesIn(cdCases),
                         [](const ::testing::TestParamInfo<CdCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace rawrite_test
