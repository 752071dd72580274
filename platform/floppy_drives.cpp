/*
 * Lists the floppy devices found in sysfs and picks the default for drive A or B from that list.
 * One sorted directory listing is walked twice, first for built-in drives and then for USB disks
 * that pass the floppy tests, so each group keeps kernel order. Nothing is cached: each call reads
 * sysfs again, so a letter can move to another device when drives come or go.
 */
#include "platform/floppy_drives.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host_files.h"

namespace platform {
namespace {

// Words in the model of USB floppy drives as they report it ("USB-FDU",
// "UF000x", "USB Floppy", "FDD"), compared without regard to case.
constexpr std::array floppyModelWords{std::string_view{"floppy"}, std::string_view{"fdd"},
                                      std::string_view{"fdu"}, std::string_view{"uf000"}};

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};


std::string lowered(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool hasFloppyModel(const std::string& model) {
    const std::string lower = lowered(model);
    return std::any_of(floppyModelWords.begin(), floppyModelWords.end(),
                       [&lower](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool isUsbFloppy(const std::string& disk) {
    // An attribute that cannot be read counts as 0, so such a disk is passed over just like a
    // fixed one.
    if (numberInHostFile(disk + "/removable").value_or(0) != 1) return false;
    const auto sectors = numberInHostFile(disk + "/size");
    if (!sectors || *sectors == 0) return true;  // no medium in it
    // The kernel counts size in units of 512 bytes whatever the disk's own block size: 2880 gives
    // 1,474,560, which is in the capacity list.
    const std::uint64_t bytes = *sectors * 512;
    if (std::find(floppyCapacities.begin(), floppyCapacities.end(), bytes) != floppyCapacities.end()) return true;
    // Reached only with a medium of unlisted size; a missing model becomes empty text, in which no
    // word is found.
    return hasFloppyModel(firstLineOfHostFile(disk + "/device/model").value_or(""));
}

// sda before sdb before sdaa, as the kernel hands them out.
bool kernelOrder(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::vector<std::string> blockDevices(const std::string& directory) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
    // An unreadable directory looks like a machine without floppy drives, so drive A still gets
    // its fallback.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name.starts_with("fd") || name.starts_with("sd")) names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), kernelOrder);
    return names;
}

}  // namespace

std::vector<std::string> floppyDrives(std::string_view sysfsRoot) {
    const std::string block = std::string(sysfsRoot) + "/block/";
    const auto names = blockDevices(block);
    std::vector<std::string> drives;
    for (const auto& name : names)
        if (name.starts_with("fd")) drives.push_back("/dev/" + name);
    for (const auto& name : names)
        if (name.starts_with("sd") && isUsbFloppy(block + name)) drives.push_back("/dev/" + name);
    return drives;
}

std::string defaultFloppyDrive(char upperLetter, std::string_view sysfsRoot) {
    if (upperLetter != 'A' && upperLetter != 'B') return {};
    const auto drives = floppyDrives(sysfsRoot);
    // With fd0 alone, A gets /dev/fd0 and B gets an empty string, which driveRoot takes as no
    // drive.
    const std::size_t wanted = upperLetter == 'A' ? 0 : 1;
    if (wanted < drives.size()) return drives[wanted];
    return upperLetter == 'A' ? "/dev/fd0" : "";
}

}  // namespace platform
