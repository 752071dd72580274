/*
 * Answers "is this mounted, and where" for a block device, for the partitions of a disk and for a
 * regular file behind a loop device. The latter two walk sysfs to find device numbers and hand
 * each to mountPointOf, which scans the kernel's mount table for a source with that number. A
 * non-empty string means mounted, an empty one means no mount was found. Nothing is cached, so
 * each call sees the mounts of that moment.
 */
#include "rawrite/mounts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/host_files.h"

namespace rawrite {
namespace {

// /proc/self/mounts writes blanks, tabs, newlines and backslashes in a field
// as a backslash and three octal digits.
std::string unescapeMountField(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound makes sure three characters follow the backslash; a backslash without three
        // octal digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string_view::npos) {
                // For \040 this gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
                out += static_cast<char>((octal[0] - '0') * 64 + (octal[1] - '0') * 8 + (octal[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

}  // namespace

std::string mountSource(std::string_view line) { return unescapeMountField(line.substr(0, line.find(' '))); }

std::string mountPointOf(dev_t rdev) {
    const std::string mounts = platform::readHostFile("/proc/self/mounts").value_or("");
    for (std::size_t at = 0; at < mounts.size();) {
        const std::size_t lineEnd = std::min(mounts.find('\n', at), mounts.size());
        const std::string_view line = std::string_view{mounts}.substr(at, lineEnd - at);
        at = lineEnd + 1;
        const auto source = mountSource(line);
        // Sources such as proc or tmpfs are no paths; stat would look them up in the current
        // directory.
        if (source.empty() || source[0] != '/') continue;
        struct stat st {};
        // Compared by device number, so a symbolic link or a second node for the same device
        // matches too.
        if (::stat(source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode) || st.st_rdev != rdev) continue;
        const auto start = line.find(' ');
        const auto end = line.find(' ', start + 1);
        // The device matched, so even a line without a complete second field must give a non-empty
        // answer, or it would read as not mounted.
        if (start == std::string::npos || end == std::string::npos) return "/";
        return unescapeMountField(line.substr(start + 1, end - start - 1));
    }
    return {};
}

// Looks at the partitions only; a file system directly on the disk itself needs
// mountPointOf(rdev).
std::string partitionMountPointOf(dev_t rdev) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path disk = "/sys/dev/block/" + std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev));
    for (const auto& entry : fs::directory_iterator(disk, error)) {
        // The disk's directory also holds entries that are no partitions; only a partition's own
        // directory has a file named "partition".
        if (!platform::firstLineOfHostFile((entry.path() / "partition").string())) continue;
        const std::string numbers = platform::firstLineOfHostFile((entry.path() / "dev").string()).value_or("");
        unsigned partMajor = 0;
        unsigned partMinor = 0;
        if (std::sscanf(numbers.c_str(), "%u:%u", &partMajor, &partMinor) != 2) continue;
        if (std::string where = mountPointOf(makedev(partMajor, partMinor)); !where.empty()) return where;
    }
    return {};
}

std::string loopMountPointOf(dev_t device, ino_t inode) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/block", error)) {
        if (!entry.path().filename().string().starts_with("loop")) continue;
        std::string backing = platform::firstLineOfHostFile((entry.path() / "loop" / "backing_file").string()).value_or("");
        if (backing.empty()) continue;
        struct stat st {};
        // Device and inode identify the file, so a hard link or another path to it is still
        // recognised.
        if (::stat(backing.c_str(), &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
        // The loop device's own number, "major:minor".
        const std::string numbers = platform::firstLineOfHostFile((entry.path() / "dev").string()).value_or("");
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2) continue;
        // An unmounted loop device does not end the search: the same file may back another one
        // that is mounted.
        if (std::string where = mountPointOf(makedev(major, minor)); !where.empty()) return where;
    }
    return {};
}

}  // namespace rawrite
