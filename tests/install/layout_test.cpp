// The installed files are exactly the package's layout, and the command in
// bin leads to the program beside its help files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "install/installed_tree.h"

namespace installtest {
namespace {

TEST(InstalledFiles, AreExactlyTheLayout) {
    ASSERT_TRUE(fs::is_directory(installRoot)) << "no install tree at " << installRoot;
    const auto found = filesBelow(installRoot);
    EXPECT_EQ(found, expectedFiles) << differences(expectedFiles, found);
}

TEST(InstalledFiles, TheCommandIsARelativeLinkToTheProgram) {
    const fs::path link = installRoot / "usr/bin/tolvane-disk-utility";
    ASSERT_TRUE(fs::is_symlink(link));
    // Relative, so the tree works wherever it is unpacked (DESTDIR, a package).
    EXPECT_TRUE(fs::read_symlink(link).is_relative()) << fs::read_symlink(link);
    EXPECT_EQ(fs::canonical(link), fs::canonical(installRoot / "usr/lib/tolvane-disk-utility/tolvane-disk-utility"));
}

TEST(InstalledFiles, TheWriterIsFoundBesideTheProgram) {
    const fs::path link = installRoot / "usr/lib/tolvane-disk-utility/tolvane-rawrite";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("../../bin/tolvane-rawrite"));
    EXPECT_EQ(fs::canonical(link), fs::canonical(installRoot / "usr/bin/tolvane-rawrite"));
}

TEST(InstalledFiles, ProgramsAreExecutableAndTheRestIsNot) {
    for (const auto& file : expectedFiles) {
        const fs::path path = installRoot / file;
        if (fs::is_symlink(path)) continue;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << file;
        const bool program = file.starts_with("usr/bin/") || file.ends_with("/tolvane-disk-utility");
        EXPECT_EQ((st.st_mode & 0777), program ? 0755u : 0644u) << file;
    }
}

}  // namespace
}  // namespace installtest
