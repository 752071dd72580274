#include "image.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <optional>

#include "platform/drives.h"

namespace rawrite {
namespace {

// The utility passes DOS paths ("D:\images\rescue.img"); a person at a shell
// passes host paths. Only a path that looks like DOS goes through the drives.
bool looksLikeDosPath(std::string_view path) {
    const bool hasDrive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    return hasDrive || path.find('\\') != std::string_view::npos;
}

std::optional<std::string> resolveImagePath(std::string_view given) {
    if (looksLikeDosPath(given)) return platform::hostPath(given);
    return std::string{given};
}

}  // namespace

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
    const auto host = resolveImagePath(given);
    if (!host) {
        return makeFailure(ExitCode::imageUnreadable, "cannot open image " + std::string{given},
                           "no such drive");
    }
    Image image;
    image.label = describe(given, *host);
    const std::string what = "cannot read image " + image.label;

    // O_NONBLOCK so that an image path naming a FIFO cannot hang us in open.
    image.fd = Fd{::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!image.fd) return systemFailure(ExitCode::imageUnreadable, what, errno);
    struct stat st {};
    if (::fstat(image.fd.get(), &st) != 0) return systemFailure(ExitCode::imageUnreadable, what, errno);
    if (S_ISDIR(st.st_mode)) return systemFailure(ExitCode::imageUnreadable, what, EISDIR);
    if (!S_ISREG(st.st_mode)) return makeFailure(ExitCode::imageUnreadable, what, "not a regular file");
    if (st.st_size == 0) {
        return makeFailure(ExitCode::imageSize, "cannot write image " + image.label, "the image is empty");
    }
    const int flags = ::fcntl(image.fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(image.fd.get(), F_SETFL, flags & ~O_NONBLOCK);

    image.size = static_cast<std::uint64_t>(st.st_size);
    image.device = st.st_dev;
    image.inode = st.st_ino;
    return image;
}

}  // namespace rawrite
