/*
 * Loads a whole image into memory and notes its device and inode, so that later steps can
 * recognise the same file as a target. openImage picks the way in: a DOS path on an image drive
 * goes through the drive layer in readFromCdImage, and other paths are opened on the host and read
 * by readAll. Both pass checkedSize before the buffer is allocated, so its size is bounded by the
 * largest floppy.
 */
#include "rawrite/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <optional>

#include "rawrite/fd.h"
#include "rawrite/floppy.h"
#include "platform/drive_files.h"
#include "platform/drives.h"
#include "platform/textfile.h"

namespace rawrite {
namespace {

Failure tooLargeForAnyFloppy(const std::string& label, std::uint64_t size) {
    return makeFailure(ExitCode::imageSize, "image " + label + " does not fit a floppy",
                       std::to_string(size) + " bytes, the largest floppy holds " +
                           std::to_string(largestFloppyBytes));
}

// Sizes from 1 to 2,949,120 bytes pass, and image.size is set only then.
Result<Image> checkedSize(Image image, std::uint64_t size) {
    if (size == 0) return makeFailure(ExitCode::imageSize, "cannot write image " + image.label, "the image is empty");
    if (size > largestFloppyBytes) return tooLargeForAnyFloppy(image.label, size);
    image.size = size;
    return image;
}

// A file of a CD image or device, read through the drive layer.
Result<Image> readFromCdImage(Image image) {
    const auto location = platform::locateDosFile(image.given);
    const std::string what = "cannot read image " + image.given;
    // Tested before the missing location, so that trouble with the drive is not reported as a
    // missing file.
    if (const std::string problem = platform::driveProblem(image.given); !problem.empty())
        return makeFailure(ExitCode::imageUnreadable, what, problem);
    if (!location) return makeFailure(ExitCode::imageUnreadable, what, "no such file on the CD");
    image.label = describe(image.given, location->hostPath);
    platform::DosFile file;
    // errno can still be 0 when the open fails, and a message made from 0 would speak of success;
    // EIO stands in for it.
    if (!file.open(image.given, platform::DosFile::Mode::Binary))
        return systemFailure(ExitCode::imageUnreadable, what, errno ? errno : EIO);
    struct stat st {};
    // A failed stat is no error here: the image can still be read, and device and inode keep their
    // initial values.
    if (::stat(location->hostPath.c_str(), &st) == 0) {
        image.device = st.st_dev;
        image.inode = st.st_ino;
    }
    auto sized = checkedSize(std::move(image), file.size());
    if (!sized) return sized;
    Image& ready = sized.value();
    ready.bytes.resize(ready.size);
    if (file.read(ready.bytes.data(), ready.bytes.size()) != ready.bytes.size())
        return makeFailure(ExitCode::imageUnreadable, what, "the CD image names a file past its end: it is truncated or damaged");
    return sized;
}

// Reads exactly the size found by fstat; bytes added to the file later are not read. pread may
// return less than asked, so the loop goes on from done: after 1,000,000 of 1,474,560 bytes, the
// next call asks for 474,560 at offset 1,000,000.
Result<Image> readAll(Image image, const Fd& fd, std::uint64_t size) {
    auto sized = checkedSize(std::move(image), size);
    if (!sized) return sized;
    Image& ready = sized.value();
    ready.bytes.resize(ready.size);
    std::size_t done = 0;
    while (done < ready.bytes.size()) {
        const ssize_t got = ::pread(fd.get(), ready.bytes.data() + done, ready.bytes.size() - done,
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemFailure(ExitCode::imageUnreadable, "cannot read image " + ready.label, errno);
        // End of file before the expected size; without this return the loop would never finish.
        if (got == 0)
            return makeFailure(ExitCode::imageUnreadable, "cannot read image " + ready.label,
                               "it became shorter while being read");
        done += static_cast<std::size_t>(got);
    }
    return sized;
}

}  // namespace

// "a:boot.img" and "images\boot.img" count as DOS paths, "/tmp/boot.img" does not. One backslash
// anywhere is enough, even in a host file's name.
bool looksLikeDosPath(std::string_view path) {
    const bool hasDrive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    return hasDrive || path.find('\\') != std::string_view::npos;
}

// Names both forms when they differ, as in "A: (/dev/fd0)", and a plain host path just once.
std::string describe(std::string_view given, std::string_view host) {
    std::string text{given};
    if (host != given) {
        text += " (";
        text += host;
        text += ')';
    }
    return text;
}

Result<Image> openImage(std::string_view given) {
    Image image;
    image.given = std::string{given};
    image.dosPath = looksLikeDosPath(given);
    if (image.dosPath && platform::onImageDrive(given)) return readFromCdImage(std::move(image));
    // A path without DOS form is taken as the host path unchanged; only a DOS path can fail here
    // for want of a drive.
    const auto host = image.dosPath ? platform::hostPath(given) : std::optional<std::string>{std::string{given}};
    if (!host) {
        return makeFailure(ExitCode::imageUnreadable, "cannot open image " + std::string{given},
                           "no such drive");
    }
    image.label = describe(given, *host);
    const std::string what = "cannot read image " + image.label;

    // O_NONBLOCK so that an image path naming a FIFO cannot hang us in open.
    const Fd fd{::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!fd) return systemFailure(ExitCode::imageUnreadable, what, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return systemFailure(ExitCode::imageUnreadable, what, errno);
    // Opening a directory for reading succeeds, so it has to be refused here; EISDIR gives the
    // system's own wording.
    if (S_ISDIR(st.st_mode)) return systemFailure(ExitCode::imageUnreadable, what, EISDIR);
    if (!S_ISREG(st.st_mode)) return makeFailure(ExitCode::imageUnreadable, what, "not a regular file");
    image.device = st.st_dev;
    image.inode = st.st_ino;
    return readAll(std::move(image), fd, static_cast<std::uint64_t>(st.st_size));
}

}  // namespace rawrite
