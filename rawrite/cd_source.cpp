/*
 * Collects every identity the image's source is known by, then tests a target against them.
 * cdSourceOf turns the drive or host path into device numbers, file identities and at most one
 * folder root; cdConflict compares these with the target's and words the refusal. Devices and
 * files are matched by number, so another name for the same thing is still caught. Folders are
 * matched as text, so both paths must be canonical first, which is what realPath and canonicalPath
 * are for.
 */
#include "rawrite/cd_source.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <memory>

#include "platform/drives.h"
#include "platform/host_files.h"

namespace rawrite {
namespace {

// realpath allocates the result with malloc when given no buffer, so it must go back through free.
// A path that does not exist gives none.
std::optional<std::string> realPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string{resolved.get()};
}

// The slash test keeps "/media/cdrom/x" out of "/media/cd": the text matches, but the character at
// 9 is 'r'. A root of "/" would hold only itself here; cdRoot never returns it.
bool inside(const std::string& path, const std::string& root) {
    return path == root || (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

std::string driveText(char letter) { return letter == 0 ? std::string{} : std::string{letter} + ':'; }

// The system's root is no CD: a drive standing for / (C: by default) holds
// every other folder, so it would refuse every target.
std::optional<std::string> cdRoot(const std::string& root) {
    // Resolved before the comparison, so a link that leads to / is turned down too.
    const auto canonical = realPath(root);
    if (!canonical || *canonical == "/") return std::nullopt;
    return canonical;
}

// The drive letter, beyond A and B, whose folder holds the host path: the
// deepest one, as that is the drive a person names.
char folderDriveHolding(const std::string& hostPath, std::string& root) {
    char found = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const auto drive = platform::driveRoot(letter);
        if (!drive || drive->empty()) continue;
        struct stat st {};
        if (::stat(drive->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        const auto canonical = cdRoot(*drive);
        // Roots that hold the same path are nested, so the longer one is the deeper. With C: on
        // /dos and D: on /dos/cd, /dos/cd/a.img gives D. Two letters on one folder give the
        // earlier. The caller must pass root empty.
        if (!canonical || !inside(hostPath, *canonical) || canonical->size() <= root.size()) continue;
        root = *canonical;
        found = letter;
    }
    return found;
}

}  // namespace

std::string canonicalPath(const std::string& path) {
    if (auto whole = realPath(path)) return *whole;
    // A trailing slash would leave the name empty: "/tmp/new/" is cut to "/tmp/new", then split
    // into "/tmp" and "new". A bare "new" is taken in the current folder.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    const auto canonicalFolder = realPath(folder);
    if (!canonicalFolder) return path;
    // The root is left out here, or "/x" would become "//x".
    return (*canonicalFolder == "/" ? "" : *canonicalFolder) + "/" + name;
}

// For device 7:0 under "/sys" this reads /sys/dev/block/7:0/loop/backing_file. Block devices that
// are not loop devices have no such entry and give none.
std::optional<FileId> loopBackingFile(dev_t rdev, std::string_view sysfsRoot) {
    const std::string node = std::string(sysfsRoot) + "/dev/block/" + std::to_string(::major(rdev)) + ":" +
                             std::to_string(::minor(rdev));
    const auto backing = platform::firstLineOfHostFile(node + "/loop/backing_file");
    if (!backing || backing->empty()) return std::nullopt;
    struct stat st {};
    if (::stat(backing->c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

CdSource cdSourceOf(const Image& image, std::string_view sysfsRoot) {
    CdSource cd;
    // Only a DOS path that starts with a letter and a colon names its drive; others are matched to
    // a folder drive below.
    const bool named = image.dosPath && image.given.size() >= 2 && image.given[1] == ':';
    if (named) cd.letter = image.given[0];
    const std::string drive = named ? driveText(cd.letter) : "the image's drive";
    bool hostFile = true;  // the image is a host file, not a stretch of a CD image or device
    if (named) {
        const auto root = platform::driveRoot(cd.letter);
        struct stat st {};
        if (root && !root->empty() && ::stat(root->c_str(), &st) == 0) {
            // st_rdev is the device itself; st_dev would be the file system its node lies on.
            if (S_ISBLK(st.st_mode)) {
                cd.devices.emplace_back(st.st_rdev, "the CD drive " + drive);
                if (auto file = loopBackingFile(st.st_rdev, sysfsRoot))
                    cd.files.emplace_back(*file, "the file behind the CD drive " + drive);
                hostFile = false;
            } else if (S_ISREG(st.st_mode)) {
                cd.files.emplace_back(FileId{st.st_dev, st.st_ino}, "the CD image of " + drive);
                hostFile = false;
            } else if (S_ISDIR(st.st_mode)) {
                if (auto canonical = cdRoot(*root)) {
                    cd.root = *canonical;
                    cd.rootName = drive + " (" + *root + ")";
                }
            }
        }
    } else {
        // A DOS path without a drive is translated first; a host path is used as given. cd.letter
        // stays 0 either way, even when a folder drive is found.
        const auto host = image.dosPath ? platform::hostPath(image.given) : std::optional<std::string>{image.given};
        if (const auto canonical = host ? realPath(*host) : std::nullopt) {
            std::string root;
            if (const char letter = folderDriveHolding(*canonical, root); letter != 0) {
                cd.root = root;
                cd.rootName = driveText(letter) + " (" + root + ")";
            }
        }
    }
    // Also applies to a folder drive, which leaves hostFile true.
    if (hostFile && image.device != 0) {
        // A CD mounted as a folder: its device holds the file system, and a
        // loop device's file is the CD image.
        const std::string what = "the device holding the file system the image is read from";
        cd.devices.emplace_back(image.device, what);
        if (auto file = loopBackingFile(image.device, sysfsRoot))
            cd.files.emplace_back(*file, "the file behind the file system the image is read from");
    }
    return cd;
}

// The first match gives the reason. Identities the target lacks are skipped, so they never match.
std::string cdConflict(const CdSource& cd, const TargetIdentity& target) {
    for (const auto& [device, what] : cd.devices)
        if (target.device && *target.device == device) return "it is " + what;
    for (const auto& [file, what] : cd.files) {
        if (target.file && *target.file == file) return "it is " + what;
        if (target.loopFile && *target.loopFile == file) return "it is a loop device over " + what;
    }
    // Both must be filled in, as inside takes two empty strings for a match.
    if (!cd.root.empty() && !target.path.empty() && inside(target.path, cd.root))
        return "it lies inside the CD drive " + cd.rootName;
    return {};
}

}  // namespace rawrite
