/*
 * Compares a drive's contents with an image without writing to the target. openTargetToCheck
 * settles the path, opens it and records its kind; checkFloppy hands that target to
 * compareWithImage and turns the outcome into a sentence or a failure.
 */
#include "rawrite/floppy_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "rawrite/folder_target.h"
#include "rawrite/write_verify.h"

namespace rawrite {
namespace {

std::string driveName(char letter) { return std::string{letter} + ':'; }

}  // namespace

Result<Target> openTargetToCheck(char letter, const std::string& hostPath, const Image& image) {
    Target target;
    std::string path = hostPath;
    struct stat st {};
    // A failed stat is passed over here, since the open below meets the same path and reports the
    // error. For a folder "/f" and the image "BOOT.IMG" the path becomes "/f/boot.img".
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string name = folderFileName(image.given);
        if (!path.ends_with('/')) path += '/';
        path += name;
    }
    target.label = describe(driveName(letter), path);
    const std::string what = "cannot open " + target.label;
    target.fd = Fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!target.fd) return systemFailure(ExitCode::targetUnavailable, what, errno);
    // Asks the open descriptor, not the path, so the kind recorded is that of the file actually
    // read.
    if (::fstat(target.fd.get(), &st) != 0) return systemFailure(ExitCode::targetUnavailable, what, errno);
    if (S_ISBLK(st.st_mode)) {
        target.kind = TargetKind::blockDevice;
    } else if (S_ISREG(st.st_mode)) {
        target.kind = TargetKind::regularFile;
    } else {
        return makeFailure(ExitCode::targetUnavailable, what, "not a block device or regular file");
    }
    // Reads of a diskette wait for it; the descriptor was opened without
    // waiting only so that a FIFO in its place cannot hold us.
    const int flags = ::fcntl(target.fd.get(), F_GETFL);
    if (flags != -1) ::fcntl(target.fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    target.hostPath = path;
    return target;
}

Result<std::string> checkFloppy(char letter, const Image& image, const Target& target) {
    // Three outcomes: the comparison itself failed, it found a difference, or it holds no value
    // because the two are equal.
    auto compared = compareWithImage(image, target, "Comparing");
    if (!compared) return compared.failure();
    if (const auto& difference = compared.value()) {
        return makeFailure(ExitCode::floppyDiffers, target.label + " does not hold " + image.given,
                           differenceText(*difference));
    }
    return driveName(letter) + " holds " + image.given;
}

}  // namespace rawrite
