#pragma once
// The files of an installed tree, as paths relative to its root: regular
// files and symbolic links, not the directories.
#include <filesystem>
#include <set>
#include <string>

namespace installtest {

namespace fs = std::filesystem;

// The install of the build tree that the test run made with DESTDIR.
inline const fs::path installRoot = TOLVANE_INSTALL_ROOT;
inline constexpr const char* prefix = "usr";

inline std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_symlink() || !it->is_directory()) files.insert(it->path().lexically_relative(root).string());
    }
    return files;
}

// The layout of the package: the program in a folder of its own, reached
// through a link in bin, with both help forms beside it.
inline const std::set<std::string> expectedFiles{
    "usr/bin/tolvane-disk-utility",
    "usr/bin/tolvane-rawrite",
    "usr/lib/tolvane-disk-utility/tolvane-disk-utility",
    "usr/lib/tolvane-disk-utility/Tolvane Disk Utility.hlp",
    "usr/lib/tolvane-disk-utility/Tolvane Disk Utility.TXT",
    "usr/lib/tolvane-disk-utility/tolvane-rawrite",
    "usr/share/man/man1/tolvane-disk-utility.1.gz",
    "usr/share/man/man1/tolvane-rawrite.1.gz",
    "usr/share/doc/tolvane-disk-utility/README.md",
    "usr/share/doc/tolvane-disk-utility/copyright",
    "usr/share/doc/tolvane-disk-utility/changelog.gz",
};

// What one list lacks and what it has beyond the other, for a failure message.
inline std::string differences(const std::set<std::string>& expected, const std::set<std::string>& found) {
    std::string text;
    for (const auto& f : expected)
        if (!found.contains(f)) text += "\n  missing: " + f;
    for (const auto& f : found)
        if (!expected.contains(f)) text += "\n  stray:   " + f;
    return text;
}

}  // namespace installtest
