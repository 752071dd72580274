#include "rawrite/checksum_list.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/cd_image.h"
#include "platform/dos_names.h"
#include "platform/drive_files.h"
#include "platform/drives.h"

namespace rawrite {
namespace {

constexpr std::size_t chunkBytes = 64 * 1024;

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool hasDrive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

// The components of a DOS path's folder, "." dropped and ".." climbing
// (never above the root), as written.
std::vector<std::string> dosFolderParts(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) break;  // the rest is the file's name
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string_view fileNameOf(std::string_view path, std::string_view separators) {
    const auto cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// "D:\images\1.00\boot0001.img": "D:\images\1.00\", "D:\images\", "D:\".
std::vector<ListPlace> drivePlaces(std::string_view given) {
    const std::string drive{given.substr(0, 2)};
    std::vector<std::string> parts = dosFolderParts(given.substr(2));
    std::vector<ListPlace> places;
    for (;;) {
        ListPlace place{drive + "\\", true, ""};
        for (const std::string& part : parts) {
            place.folder += part + "\\";
            place.inside += "/" + part;
        }
        places.push_back(std::move(place));
        if (parts.empty()) break;
        parts.pop_back();
    }
    return places;
}

// A host path: its folder as given, then each folder above it on the same
// file system, found from the folder's real path.
std::vector<ListPlace> hostPlaces(const std::string& host, std::string& imageKey) {
    namespace fs = std::filesystem;
    const auto slash = host.rfind('/');
    const std::string given = slash == std::string::npos ? std::string("./") : host.substr(0, slash + 1);
    std::error_code error;
    const fs::path real = fs::canonical(given, error);
    struct stat own {};
    if (error || ::stat(real.c_str(), &own) != 0) {
        // Gone since the image was read: its own folder is all there is to try.
        imageKey = platform::cdNameKey(fileNameOf(host, "/"));
        return {ListPlace{given, false, ""}};
    }
    imageKey = platform::cdNameKey(real.string() + "/" + std::string(fileNameOf(host, "/")));
    std::vector<ListPlace> places{ListPlace{given, false, real.string()}};
    for (fs::path at = real; at.has_relative_path();) {
        fs::path above = at.parent_path();
        struct stat st {};
        if (::stat(above.c_str(), &st) != 0 || st.st_dev != own.st_dev) break;  // at is the mount point
        std::string folder = above.string();
        if (folder.back() != '/') folder += '/';
        places.push_back(ListPlace{folder, false, above.string()});
        at = std::move(above);
    }
    return places;
}

}  // namespace

ListFrame listFrame(const Image& image) {
    ListFrame frame;
    const std::string_view given = image.given;
    if (image.dosPath && hasDrive(given)) {
        frame.places = drivePlaces(given);
        frame.imageKey = platform::cdNameKey(given.substr(2));
        frame.imageName = platform::cdNameKey(fileNameOf(given, "\\/"));
        return frame;
    }
    // A DOS path without a drive is one below the current folder.
    const auto host = image.dosPath ? platform::hostPath(given) : std::optional<std::string>{image.given};
    frame.places = hostPlaces(host.value_or(image.given), frame.imageKey);
    frame.imageName = platform::cdNameKey(fileNameOf(host.value_or(image.given), "/"));
    return frame;
}

bool containsName(std::string_view text, std::string_view upperName) {
    if (upperName.empty() || text.size() < upperName.size()) return false;
    const char first = upperName.front();
    const char firstLower = (first >= 'A' && first <= 'Z') ? static_cast<char>(first - 'A' + 'a') : first;
    for (std::size_t at = 0; at + upperName.size() <= text.size(); ++at) {
        if (text[at] != first && text[at] != firstLower) continue;
        std::size_t i = 1;
        while (i < upperName.size() && asciiUpper(text[at + i]) == upperName[i]) ++i;
        if (i == upperName.size()) return true;
    }
    return false;
}

std::string listedKey(const ListPlace& place, std::string_view path) {
    // A path from the root: from the drive's root, or the host's.
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return platform::cdNameKey(path);
    // Joined in one buffer: asked for every line that names the image.
    std::string joined;
    joined.reserve(place.inside.size() + 1 + path.size());
    joined += place.inside;
    joined += '/';
    joined += path;
    return platform::cdNameKey(joined);
}

Failure ListFile::unreadable(int error) const {
    return systemFailure(ExitCode::checksumMismatch, "cannot read checksum list " + shown_, error);
}

ListFolder::ListFolder(const ListPlace& place) : place_(place) {
    if (!place.dosPath) return;
    onImage_ = platform::onImageDrive(place.folder);
    if (!onImage_) drive_.emplace(place.folder);
}

Result<std::optional<ListFile>> ListFolder::open(std::string_view name) const {
    ListFile list;
    list.shown_ = place_.folder + std::string(name);
    std::string host = list.shown_;
    if (place_.dosPath) {
        if (onImage_) {
            if (!platform::locateDosFile(list.shown_)) {
                // A directory of that name is a list that cannot be read; none is none.
                const auto root = platform::driveRoot(list.shown_[0]);
                const auto cd = root ? platform::cdImageAt(*root) : nullptr;
                const auto* entry = cd ? cd->find(std::string_view(list.shown_).substr(2)) : nullptr;
                if (entry && entry->directory) return list.unreadable(EISDIR);
                return std::optional<ListFile>{};
            }
            list.onCd_ = std::make_unique<platform::DosFile>();
            if (!list.onCd_->open(list.shown_, platform::DosFile::Mode::Binary)) return list.unreadable(EIO);
            list.size_ = list.onCd_->size();
            return std::optional<ListFile>{std::move(list)};
        }
        const auto translated = drive_->find(name);
        // Not in its folder's listing: no list, and no need to look again.
        if (!translated || translated->absent) return std::optional<ListFile>{};
        host = translated->path;
    }
    // Opened first and looked at once open: a folder opens too (and is then
    // told apart). O_NONBLOCK: a FIFO of that name must not hang us in open.
    struct stat st {};
    list.fd_ = Fd{::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (!list.fd_) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return std::optional<ListFile>{};
        // A folder that may not be read is still a folder.
        if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return list.unreadable(EISDIR);
        return list.unreadable(error);
    }
    if (::fstat(list.fd_.get(), &st) != 0) return list.unreadable(errno);
    if (S_ISDIR(st.st_mode)) return list.unreadable(EISDIR);
    if (!S_ISREG(st.st_mode))
        return makeFailure(ExitCode::checksumMismatch, "cannot read checksum list " + list.shown_,
                           "not a regular file");
    list.size_ = static_cast<std::uint64_t>(st.st_size);
    return std::optional<ListFile>{std::move(list)};
}

Result<std::size_t> ListFile::read(char* into, std::size_t bytes) {
    if (onCd_) {
        const std::size_t got = onCd_->read(into, bytes);
        read_ += got;
        // The drive layer gives no reason; a list that stops short of its size did not read.
        if (got == 0 && read_ < size_) return unreadable(EIO);
        return got;
    }
    for (;;) {
        const ssize_t got = ::read(fd_.get(), into, bytes);
        if (got >= 0) {
            read_ += static_cast<std::size_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) return unreadable(errno);
    }
}

// A list is mostly a few lines: its buffers are sized by the list, a list
// that grows meanwhile is still read whole, through the room it was given.
ListLines::ListLines(ListFile& file, std::string watched)
    : file_(file),
      watched_(std::move(watched)),
      chunkSize_(static_cast<std::size_t>(std::min<std::uint64_t>(chunkBytes, std::max<std::uint64_t>(file.size() + 1, 4096)))),
      chunk_(std::make_unique_for_overwrite<char[]>(chunkSize_)) {
    line_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(longestListLine, file.size() + 1)));
}

// Past the buffer, a line is only searched for the watched name, across
// the pieces it comes in.
void ListLines::watch(std::string_view piece) {
    if (mentions_ || watched_.empty()) return;
    const std::size_t keep = watched_.size() - 1;
    std::string seam = carry_;
    seam.append(piece.substr(0, std::min(piece.size(), keep)));
    if (containsName(seam, watched_) || containsName(piece, watched_)) {
        mentions_ = true;
        return;
    }
    if (piece.size() >= keep) {
        carry_.assign(piece.substr(piece.size() - keep));
    } else {
        carry_ += piece;
        if (carry_.size() > keep) carry_.erase(0, carry_.size() - keep);
    }
}

void ListLines::take(const char* from, std::size_t count) {
    if (!overlong_) {
        const std::size_t fits = std::min(count, longestListLine - line_.size());
        line_.append(from, fits);
        if (fits == count) return;
        overlong_ = true;
        carry_.clear();
        watch(line_);
        from += fits;
        count -= fits;
    }
    watch(std::string_view(from, count));
}

Result<std::optional<ListLines::Line>> ListLines::next() {
    line_.clear();
    overlong_ = mentions_ = false;
    bool any = false;
    for (;;) {
        if (chunkStart_ == chunkEnd_) {
            auto got = file_.read(chunk_.get(), chunkSize_);
            if (!got) return got.failure();
            if (got.value() == 0) {
                if (!any) return std::optional<Line>{};
                break;  // a last line without its line end
            }
            chunkStart_ = 0;
            chunkEnd_ = got.value();
            bytesRead_ += got.value();
        }
        any = true;
        const char* from = chunk_.get() + chunkStart_;
        const std::size_t available = chunkEnd_ - chunkStart_;
        const auto* end = static_cast<const char*>(std::memchr(from, '\n', available));
        const std::size_t count = end ? static_cast<std::size_t>(end - from) : available;
        take(from, count);
        chunkStart_ += count + (end ? 1 : 0);
        if (end) break;
    }
    ++number_;
    std::string_view text(line_);
    if (number_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::optional<Line>{Line{text, number_, overlong_, mentions_}};
}

}  // namespace rawrite
