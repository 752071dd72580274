#include "mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace rawrite {
namespace {

// /proc/self/mounts writes blanks, tabs, newlines and backslashes in a field
// as a backslash and three octal digits.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string_view::npos) {
                out += static_cast<char>((octal[0] - '0') * 64 + (octal[1] - '0') * 8 + (octal[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string readFirstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string mountSource(std::string_view line) { return unescapeMountField(line.substr(0, line.find(' '))); }

std::string mountPointOf(dev_t rdev) {
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        const auto source = mountSource(line);
        if (source.empty() || source[0] != '/') continue;
        struct stat st {};
        if (::stat(source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode) || st.st_rdev != rdev) continue;
        const auto start = line.find(' ');
        const auto end = line.find(' ', start + 1);
        if (start == std::string::npos || end == std::string::npos) return "/";
        return unescapeMountField(std::string_view{line}.substr(start + 1, end - start - 1));
    }
    return {};
}

bool isMountedDevice(dev_t rdev) { return !mountPointOf(rdev).empty(); }

std::string loopMountPointOf(dev_t device, ino_t inode) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/block", error)) {
        if (!entry.path().filename().string().starts_with("loop")) continue;
        std::string backing = readFirstLine(entry.path() / "loop" / "backing_file");
        if (backing.empty()) continue;
        struct stat st {};
        if (::stat(backing.c_str(), &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
        // The loop device's own number, "major:minor".
        const std::string numbers = readFirstLine(entry.path() / "dev");
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) continue;
        if (std::string where = mountPointOf(makedev(major, minor)); !where.empty()) return where;
    }
    return {};
}

bool isLoopMountedFile(dev_t device, ino_t inode) { return !loopMountPointOf(device, inode).empty(); }

}  // namespace rawrite
