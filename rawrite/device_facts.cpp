#include "rawrite/device_facts.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/host_files.h"

namespace rawrite {
namespace {

// The built-in floppy drives' fixed block major.
constexpr unsigned floppyMajor = 2;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A block device's sysfs directory: its subsystem is the block class. (An
// NVMe disk sits below its controller, a character device: no parent disk.)
bool isBlockDeviceDirectory(const std::string& path) {
    if (!platform::firstLineOfHostFile(path + "/dev")) return false;
    std::error_code error;
    const auto subsystem = std::filesystem::canonical(path + "/subsystem", error);
    return !error && subsystem.filename() == "block";
}

}  // namespace

DeviceFacts readDeviceFacts(std::string_view path, dev_t rdev, std::string_view sysfsRoot) {
    DeviceFacts facts;
    facts.path = path;
    const unsigned major = ::major(rdev);
    if (major == floppyMajor) facts.kind = DeviceKind::floppyDrive;

    const std::string node = std::string(sysfsRoot) + "/dev/block/" + std::to_string(major) + ":" +
                             std::to_string(::minor(rdev));
    if (!isDirectory(node)) return facts;
    // A loop device bound to a file has the loop driver's directory.
    if (isDirectory(node + "/loop")) {
        facts.kind = DeviceKind::loop;
        facts.backingFile = platform::firstLineOfHostFile(node + "/loop/backing_file").value_or("");
    }
    // A partition's own directory has no removable flag: its disk, one up, has.
    // The kernel marks a partition so; a device below another block device
    // (one with a "dev" of its own) is a part of that disk all the same.
    facts.partition = platform::firstLineOfHostFile(node + "/partition").has_value() ||
                      isBlockDeviceDirectory(node + "/..");
    const std::string disk = facts.partition ? node + "/.." : node;
    facts.removable = platform::numberInHostFile(disk + "/removable").value_or(0) == 1;
    // sysfs counts 512-byte sectors, whatever the medium's
    facts.bytes = platform::numberInHostFile(node + "/size").value_or(0) * 512;
    facts.model = trimmed(platform::firstLineOfHostFile(disk + "/device/model").value_or(""));
    return facts;
}

std::string sizeText(std::uint64_t bytes) {
    constexpr std::array units{"bytes", "KB", "MB", "GB", "TB", "PB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < units.size()) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    if (unit == 0 || value >= 10) {
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    }
    return text;
}

}  // namespace rawrite
