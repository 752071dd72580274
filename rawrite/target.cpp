#include "target.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "device_decision.h"
#include "device_prompt.h"
#include "floppy.h"
#include "folder_target.h"
#include "mounts.h"
#include "platform/cd_image.h"
#include "platform/drives.h"
#include "platform/floppy_drives.h"

namespace rawrite {
namespace {

std::string driveName(char letter) { return std::string{letter} + ':'; }

Failure tooLarge(const Image& image, const std::string& label, std::uint64_t capacity) {
    return makeFailure(ExitCode::imageSize, "image " + image.label + " does not fit " + label,
                       std::to_string(image.size) + " bytes, the target holds " + std::to_string(capacity));
}

// Test hook, deliberately left out of -h: RAWRITE_TEST_SYSFS names a
// made-up sysfs tree, so the tests can show a loop device as a fixed disk or
// a USB stick and see it refused for real.
std::string_view sysfsRoot() {
    const char* root = std::getenv("RAWRITE_TEST_SYSFS");
    return root != nullptr ? root : "/sys";
}

// A fixed disk is never written, and large removable media only when the
// user says so: a wrong DOS_DRIVE_A must not cost a data disk.
std::optional<Failure> refuseNonFloppy(const TargetRequest& request, const std::string& hostPath,
                                       const struct stat& st) {
    const DeviceFacts facts = readDeviceFacts(hostPath, st.st_rdev, sysfsRoot());
    const DeviceDecision decision = decideDevice(facts, request.noPrompt);
    if (decision.verdict == Verdict::write) return std::nullopt;
    const std::string label = deviceLabel(driveName(request.letter), facts);
    if (decision.verdict == Verdict::ask) {
        const auto yes = confirmLargeMedia(label);
        if (!yes) return makeFailure(ExitCode::aborted, "aborted", "no answer at the prompt");
        if (*yes) return std::nullopt;
        return makeFailure(ExitCode::notFloppy, "not writing " + label, "the answer was not yes");
    }
    return makeFailure(ExitCode::notFloppy, "refusing to write " + label, decision.reason);
}

Result<Target> openBlockDevice(Target target, const TargetRequest& request, const std::string& hostPath,
                               const struct stat& st, const Image& image) {
    const std::string what = "cannot open " + target.label;
    if (auto refused = refuseNonFloppy(request, hostPath, st)) return *refused;
    if (isMountedDevice(st.st_rdev)) {
        return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label, "it is mounted");
    }
    // O_EXCL on a block device fails with EBUSY while a file system, swap or
    // another exclusive user holds it or one of its partitions.
    target.fd = Fd{::open(hostPath.c_str(), O_RDWR | O_EXCL | O_CLOEXEC)};
    if (!target.fd) {
        if (errno == EBUSY) {
            return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label,
                               "it is mounted or in use");
        }
        return systemFailure(ExitCode::targetUnavailable, what, errno);
    }
    std::uint64_t capacity = 0;
    if (::ioctl(target.fd.get(), BLKGETSIZE64, &capacity) != 0) {
        return systemFailure(ExitCode::targetUnavailable, "cannot get the size of " + target.label, errno);
    }
    if (capacity < image.size) return tooLarge(image, target.label, capacity);
    return target;
}

Result<Target> openRegularFile(Target target, const std::string& hostPath, bool exists,
                               const struct stat& st, const Image& image) {
    if (exists && st.st_dev == image.device && st.st_ino == image.inode) {
        return makeFailure(ExitCode::targetUnavailable, "refusing to write " + target.label,
                           "it is the image file itself");
    }
    if (image.size > largestFloppyBytes) return tooLarge(image, target.label, largestFloppyBytes);
    if (exists && isLoopMountedFile(st.st_dev, st.st_ino)) {
        return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label,
                           "it is mounted through a loop device");
    }
    // A file that is not there yet is made exclusively, so that a failure
    // later removes only what this run made; one that appeared meanwhile is
    // opened as it stands.
    if (!exists) {
        target.fd = Fd{::open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
        target.created = static_cast<bool>(target.fd);
    }
    if (!target.fd && (exists || errno == EEXIST)) target.fd = Fd{::open(hostPath.c_str(), O_RDWR | O_CLOEXEC)};
    if (!target.fd) return systemFailure(ExitCode::targetUnavailable, "cannot open " + target.label, errno);
    struct stat opened {};
    if (::fstat(target.fd.get(), &opened) != 0) {
        const int error = errno;
        if (target.created) ::unlink(hostPath.c_str());
        return systemFailure(ExitCode::targetUnavailable, "cannot open " + target.label, error);
    }
    if (!S_ISREG(opened.st_mode)) {
        return makeFailure(ExitCode::targetUnavailable, "cannot open " + target.label, "it changed while opening");
    }
    target.hostPath = hostPath;
    return target;
}

// The default drive A is the machine's first floppy drive; when there is
// none, say so and how to name a drive instead of only "No such device".
Failure missingDevice(char letter, const std::string& what) {
    const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    const std::string variable = std::string("DOS_DRIVE_") + upper;
    if (std::getenv(variable.c_str()) == nullptr && platform::floppyDrives().empty()) {
        return makeFailure(ExitCode::targetUnavailable, what,
                           "no floppy drive was found; name one with " + variable +
                               "=/dev/sdX, or an image file or folder");
    }
    return systemFailure(ExitCode::targetUnavailable, what, ENODEV);
}

}  // namespace

std::optional<Failure> completeTarget(Target& target) {
    if (target.finalPath.empty()) return std::nullopt;
    return completeFolderTarget(target);
}

std::string undoFailedWrite(Target& target, std::uint64_t bytesWritten, std::uint64_t imageBytes) {
    if (target.created) {
        // Only the file this run made goes: whatever took its place at the
        // path meanwhile (moved there, a link, another program's file) stays.
        struct stat mine {}, there {};
        const bool stillOurs = ::fstat(target.fd.get(), &mine) == 0 &&
                               ::lstat(target.hostPath.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
                               mine.st_ino == there.st_ino;
        target.fd = Fd{};
        if (!stillOurs) return "; the file it made is no longer at " + target.hostPath + ", nothing was removed";
        if (::unlink(target.hostPath.c_str()) == 0) {
            if (!target.finalPath.empty()) return "; the new file was removed, the old one is as it was";
            return "; the file it made was removed";
        }
        return "; the file it made could not be removed: " + target.label + " is damaged";
    }
    return "; " + target.label + " is damaged: " + std::to_string(bytesWritten) + " of " +
           std::to_string(imageBytes) + " bytes written";
}

Result<std::string> resolveDrive(char letter) {
    auto root = platform::driveRoot(letter);
    if (!root || root->empty()) {
        return makeFailure(ExitCode::targetUnavailable, "cannot use drive " + driveName(letter), "no such drive");
    }
    return std::move(*root);
}

Result<Target> openTarget(const TargetRequest& request, const std::string& hostPath, const Image& image) {
    const char letter = request.letter;
    Target target;
    target.label = describe(driveName(letter), hostPath);
    const std::string what = "cannot open " + target.label;

    struct stat st {};
    const bool exists = ::stat(hostPath.c_str(), &st) == 0;
    if (!exists) {
        if (errno != ENOENT) return systemFailure(ExitCode::targetUnavailable, what, errno);
        // A missing device is a drive this machine does not have; making a
        // plain file in its place would report a floppy that was never written.
        if (hostPath.starts_with("/dev/")) return missingDevice(letter, what);
        // A name ending in a slash is a folder, which is not made for us.
        if (hostPath.ends_with('/')) return systemFailure(ExitCode::targetUnavailable, what, ENOENT);
        target.kind = TargetKind::regularFile;
        return openRegularFile(std::move(target), hostPath, false, st, image);
    }
    if (S_ISDIR(st.st_mode)) return openFolderTarget(driveName(letter), hostPath, request.imageName, image);
    if (S_ISBLK(st.st_mode)) {
        target.kind = TargetKind::blockDevice;
        return openBlockDevice(std::move(target), request, hostPath, st, image);
    }
    if (S_ISREG(st.st_mode)) {
        // A CD image is a read-only drive: never replaced by a floppy's image.
        if (const auto cd = platform::cdImageAt(hostPath); cd && cd->problem().empty())
            return makeFailure(ExitCode::targetUnavailable, what, "it is a CD image, which is read only");
        target.kind = TargetKind::regularFile;
        return openRegularFile(std::move(target), hostPath, true, st, image);
    }
    return makeFailure(ExitCode::targetUnavailable, what, "not a block device or regular file");
}

}  // namespace rawrite
