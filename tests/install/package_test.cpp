// The Debian package: built from the build tree with CPack when dpkg-deb is
// there, it holds exactly the installed files, under /usr, with its fields.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "install/installed_tree.h"
#include "rawrite/child_run.h"
#include "fixture/temp_dir.h"

namespace installtest {
namespace {

// Runs CPack into a temporary folder, unpacks the resulting archive there without installing it,
// and compares its file list and link with the install tree. The control fields are then read back
// one at a time through dpkg-deb. The steps depend on each other, so a failed build or extraction
// ends the test at once. An empty tool path skips it altogether.
constexpr std::string_view dpkgDeb = TOLVANE_DPKG_DEB;

// Strips newlines and blanks from the end alone, so command output can be compared with a plain
// value.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

rawrite_test::ChildResult run(std::vector<std::string> args) {
    rawrite_test::ChildRun child;
    child.args = std::move(args);
    // Packing takes far longer than the other commands, but they all share this one limit.
    child.deadline = std::chrono::seconds(240);
    return rawrite_test::runChild(child);
}

TEST(DebianPackage, HoldsTheInstallLayoutWithItsControlFields) {
    if (dpkgDeb.empty()) GTEST_SKIP() << "no dpkg-deb, or a sanitizer build: no package";
    testfixture::TempDir dir;
    const auto built = run({TOLVANE_CPACK, "--config", TOLVANE_CPACK_CONFIG, "-G", "DEB", "-B", dir.path().string()});
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;

    fs::path deb;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << built.out;

    const fs::path unpacked = dir.path() / "unpacked";
    const auto extracted = run({std::string(dpkgDeb), "-x", deb.string(), unpacked.string()});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
    const auto inPackage = filesBelow(unpacked);
    EXPECT_EQ(inPackage, filesBelow(installRoot)) << differences(filesBelow(installRoot), inPackage);
    EXPECT_EQ(inPackage, expectedFiles) << differences(expectedFiles, inPackage);
    EXPECT_EQ(fs::read_symlink(unpacked / "usr/bin/tolvane-disk-utility"),
              fs::read_symlink(installRoot / "usr/bin/tolvane-disk-utility"));

    const auto arch = run({"/usr/bin/dpkg", "--print-architecture"});
    ASSERT_EQ(arch.exitCode, 0);
    std::map<std::string, std::string> expected{
        {"Package", "tolvane-disk-utility"}, {"Version", "1.0"}, {"Architecture", trimmed(arch.out)},
        {"Section", "utils"}, {"Priority", "optional"}};
    for (const auto& [field, value] : expected) {
        const auto shown = run({std::string(dpkgDeb), "-f", deb.string(), field});
        EXPECT_EQ(trimmed(shown.out), value) << field;
    }
    // Worked out from the binaries: the C library and the terminfo library.
    const auto depends = trimmed(run({std::string(dpkgDeb), "-f", deb.string(), "Depends"}).out);
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libtinfo6"), std::string::npos) << depends;
    // And what no binary names: the CD image reader loads libarchive itself.
    EXPECT_NE(depends.find("libarchive13"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libseccomp2"), std::string::npos) << depends;
    const auto maintainer = trimmed(run({std::string(dpkgDeb), "-f", deb.string(), "Maintainer"}).out);
    EXPECT_FALSE(maintainer.empty());
    // A short description and a long one below it.
    const auto description = run({std::string(dpkgDeb), "-f", deb.string(), "Description"}).out;
    EXPECT_GT(std::count(description.begin(), description.end(), '\n'), 3) << description;
}

}  // namespace
}  // namespace installtest
