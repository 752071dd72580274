#include "rawrite/target.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "rawrite/cd_source.h"
#include "rawrite/device_decision.h"
#include "rawrite/device_prompt.h"
#include "rawrite/disk_signature.h"
#include "rawrite/floppy.h"
#include "rawrite/folder_target.h"
#include "rawrite/mounts.h"
#include "platform/cd_image.h"
#include "platform/drives.h"
#include "platform/floppy_drives.h"

namespace rawrite {
namespace {

std::string driveName(char letter) { return std::string{letter} + ':'; }

constexpr char upperLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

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

// Where a mounted target is mounted, for the message that refuses it.
std::string unmountAdvice(const std::string& where) { return " on " + where + "; unmount it first"; }

// The first bytes of a target, and for a file its last sector, for what
// they say it holds.
std::string signatureOf(int fd, std::uint64_t size, bool file) {
    std::array<unsigned char, signatureStartBytes> start{};
    std::array<unsigned char, 512> last{};
    const ssize_t got = ::pread(fd, start.data(), start.size(), 0);
    if (got <= 0) return {};
    std::span<const unsigned char> footer;
    if (file && size >= 2 * last.size() &&
        ::pread(fd, last.data(), last.size(), static_cast<off_t>(size - last.size())) ==
            static_cast<ssize_t>(last.size())) {
        footer = last;
    }
    return std::string{diskSignature(std::span(start.data(), static_cast<std::size_t>(got)), footer)};
}

// Carries out a decision: what is asked goes ahead only on a yes.
std::optional<Failure> settle(const DeviceDecision& decision, const std::string& label) {
    if (decision.verdict == Verdict::write) return std::nullopt;
    if (decision.verdict == Verdict::ask) {
        const auto yes = confirmOverwrite(label, decision.reason);
        if (!yes) return makeFailure(ExitCode::aborted, "aborted", "no answer at the prompt");
        if (*yes) return std::nullopt;
        return makeFailure(ExitCode::notFloppy, "not writing " + label, "the answer was not yes");
    }
    return makeFailure(ExitCode::notFloppy, "refusing to write " + label, decision.reason);
}

// The CD the image comes from is never written, by any name.
std::optional<Failure> refuseCd(const TargetRequest& request, const std::string& label, const Image& image,
                                const TargetIdentity& identity) {
    const CdSource cd = cdSourceOf(image, sysfsRoot());
    std::string reason;
    if (cd.letter != 0 && upperLetter(cd.letter) == upperLetter(request.letter)) {
        reason = "it is the drive the image is read from";
    } else {
        reason = cdConflict(cd, identity);
    }
    if (reason.empty()) return std::nullopt;
    return makeFailure(ExitCode::cdTarget, "refusing to write " + label, reason);
}

// A fixed disk and a partition are never written, and large or disk-like
// targets only when the user says so: a wrong DOS_DRIVE_A must not cost a
// data disk.
Result<Target> openBlockDevice(Target target, const TargetRequest& request, const std::string& hostPath,
                               const struct stat& st, const Image& image) {
    const std::string what = "cannot open " + target.label;
    DeviceFacts facts = readDeviceFacts(hostPath, st.st_rdev, sysfsRoot());
    // What a loop device or large media holds: read before anything is
    // asked, so the question and the refusal name it.
    const bool largeMedia = facts.removable && facts.bytes > largestFloppyBytes;
    if (!facts.partition && (facts.kind == DeviceKind::loop || largeMedia)) {
        const Fd look{::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
        if (look) facts.signature = signatureOf(look.get(), 0, false);
    }
    const std::string label = deviceLabel(driveName(request.letter), facts);
    if (auto refused = settle(decideDevice(facts, request.noPrompt), label)) return *refused;
    if (const std::string where = mountPointOf(st.st_rdev); !where.empty()) {
        return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label,
                           "it is mounted" + unmountAdvice(where));
    }
    // O_EXCL on a block device fails with EBUSY while a file system, swap or
    // another exclusive user holds it or one of its partitions.
    target.fd = Fd{::open(hostPath.c_str(), O_RDWR | O_EXCL | O_CLOEXEC)};
    if (!target.fd) {
        if (errno != EBUSY) return systemFailure(ExitCode::targetUnavailable, what, errno);
        if (const std::string where = partitionMountPointOf(st.st_rdev); !where.empty()) {
            return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label,
                               "a partition of it is mounted" + unmountAdvice(where));
        }
        // Nothing is mounted: another writer, a partitioning tool, swap.
        return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label,
                           "it is in use by another program");
    }
    std::uint64_t capacity = 0;
    if (::ioctl(target.fd.get(), BLKGETSIZE64, &capacity) != 0) {
        return systemFailure(ExitCode::targetUnavailable, "cannot get the size of " + target.label, errno);
    }
    if (capacity < image.size) return tooLarge(image, target.label, capacity);
    return target;
}

// A file standing in for the floppy: one of a floppy's size is written,
// anything larger or holding a disk is asked about. It is replaced whole,
// never written in place.
Result<Target> openRegularFile(Target target, const TargetRequest& request, const std::string& hostPath,
                               bool exists, const struct stat& st, const Image& image) {
    if (exists && st.st_dev == image.device && st.st_ino == image.inode) {
        return makeFailure(ExitCode::targetUnavailable, "refusing to write " + target.label,
                           "it is the image file itself");
    }
    if (image.size > largestFloppyBytes) return tooLarge(image, target.label, largestFloppyBytes);
    if (exists) {
        if (const std::string where = loopMountPointOf(st.st_dev, st.st_ino); !where.empty()) {
            return makeFailure(ExitCode::targetMounted, "refusing to write " + target.label,
                               "it is mounted through a loop device" + unmountAdvice(where));
        }
    }
    FileFacts facts{.exists = exists, .bytes = exists ? static_cast<std::uint64_t>(st.st_size) : 0, .signature = {}};
    if (exists) {
        // Opened for writing though it is replaced: a file we may not write
        // is not ours to replace either.
        const Fd old{::open(hostPath.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK)};
        if (!old) return systemFailure(ExitCode::targetUnavailable, "cannot open " + target.label, errno);
        facts.signature = signatureOf(old.get(), facts.bytes, true);
    }
    if (auto refused = settle(decideFile(facts, request.noPrompt), target.label)) return *refused;
    // A name that is a symbolic link: the file it leads to is replaced.
    const std::string finalPath = exists ? canonicalPath(hostPath) : hostPath;
    return openReplacement(std::move(target), finalPath, exists ? &st : nullptr);
}

// The default drive A is the machine's first floppy drive; when there is
// none, say so and how to name a drive instead of only "No such device".
Failure missingDevice(char letter, const std::string& what) {
    const std::string variable = std::string("DOS_DRIVE_") + upperLetter(letter);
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
            if (target.replacing) return "; the new file was removed, the old one is as it was";
            return "; the file it made was removed";
        }
        return "; the file it made could not be removed: " + target.label + " is damaged";
    }
    return "; " + target.label + " is damaged: " + std::to_string(bytesWritten) + " of " +
           std::to_string(imageBytes) + " bytes written";
}

Result<std::string> resolveDrive(char letter) {
    auto root = platform::driveRoot(letter);
    if (!isFloppyLetter(letter)) {
        const std::string drive = driveName(letter);
        const std::string what = root && !root->empty() ? describe(drive, *root) : drive;
        return makeFailure(ExitCode::notFloppy, "refusing to write " + what, drive + " is not a floppy drive");
    }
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
    const int statError = errno;
    TargetIdentity identity;
    if (exists && S_ISBLK(st.st_mode)) {
        identity.device = st.st_rdev;
        identity.loopFile = loopBackingFile(st.st_rdev, sysfsRoot());
    } else {
        if (exists && S_ISREG(st.st_mode)) identity.file = FileId{st.st_dev, st.st_ino};
        identity.path = canonicalPath(hostPath);
    }
    if (auto refused = refuseCd(request, target.label, image, identity)) return *refused;

    if (!exists) {
        if (statError != ENOENT) return systemFailure(ExitCode::targetUnavailable, what, statError);
        // A missing device is a drive this machine does not have; making a
        // plain file in its place would report a floppy that was never written.
        if (hostPath.starts_with("/dev/")) return missingDevice(letter, what);
        // A name ending in a slash is a folder, which is not made for us.
        if (hostPath.ends_with('/')) return systemFailure(ExitCode::targetUnavailable, what, ENOENT);
        return openRegularFile(std::move(target), request, hostPath, false, st, image);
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
        return openRegularFile(std::move(target), request, hostPath, true, st, image);
    }
    return makeFailure(ExitCode::targetUnavailable, what, "not a block device or regular file");
}

}  // namespace rawrite
