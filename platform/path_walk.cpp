#include "platform/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {

namespace {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// Whether path names an entry; linkOrUnknown is set when it is a symbolic
// link.
bool exists(const std::string& path, bool& linkOrUnknown) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) linkOrUnknown = true;
    return true;
}

// A directory open for reading its entries; closed when it goes.
class DirectoryFd {
public:
    explicit DirectoryFd(const char* path) : fd_(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK)) {}
    ~DirectoryFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    DirectoryFd(const DirectoryFd&) = delete;
    DirectoryFd& operator=(const DirectoryFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The fields of an entry as the kernel packs them, at the places the C
// library's record of the same layout has them.
struct PackedEntry {
    std::size_t length;
    unsigned char type;
    const char* name;
};

PackedEntry unpack(const char* at) {
    unsigned short length = 0;
    std::memcpy(&length, at + offsetof(struct dirent64, d_reclen), sizeof length);
    return PackedEntry{length, static_cast<unsigned char>(at[offsetof(struct dirent64, d_type)]),
                       at + offsetof(struct dirent64, d_name)};
}

}  // namespace

// The entries straight from the kernel into a buffer on the stack: the
// directory stream of the C library would add a look at the directory and a
// buffer on the heap for each listing.
void DirectoryListing::list(std::string_view directory, dev_t device, ino_t inode) {
    directory_ = directory;
    device_ = device;
    inode_ = inode;
    entries_.clear();
    const DirectoryFd dir(directory.empty() ? "." : directory_.c_str());
    listed_ = dir.get() >= 0;
    if (!listed_) return;
    alignas(struct dirent64) std::array<char, 16 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::getdents64(dir.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Entries only in part are no listing to say a name is absent by.
            listed_ = false;
            entries_.clear();
            return;
        }
        if (got == 0) return;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const PackedEntry entry = unpack(buffer.data() + at);
            entries_ += static_cast<char>(entry.type);
            entries_ += entry.name;
            entries_ += '\0';
            at += entry.length;
        }
    }
}

std::optional<DirectoryListing::Entry> DirectoryListing::findIgnoringCase(std::string_view name) const {
    std::optional<Entry> best;
    for (std::size_t at = 0; at < entries_.size();) {
        const auto type = static_cast<unsigned char>(entries_[at]);
        const std::string_view candidate(entries_.data() + at + 1);
        at += candidate.size() + 2;
        if (sameIgnoringCase(candidate, name) && (!best || candidate < best->name)) best = Entry{candidate, type};
    }
    return best;
}

std::optional<DirectoryListing::Entry> DirectoryListing::find(std::string_view name) const {
    // A directory holds a name once.
    for (std::size_t at = 0; at < entries_.size();) {
        const auto type = static_cast<unsigned char>(entries_[at]);
        const std::string_view candidate(entries_.data() + at + 1);
        if (candidate == name) return Entry{candidate, type};
        at += candidate.size() + 2;
    }
    return std::nullopt;
}

const DirectoryListing* DirectoryListings::atHand(std::string_view directory) const {
    for (const DirectoryListing& listing : listings_)
        if (listing.isOf(directory)) return &listing;
    return nullptr;
}

const DirectoryListing* DirectoryListings::list(std::string_view directory) {
    struct stat st {};
    const std::string path = directory.empty() ? std::string(".") : std::string(directory);
    // Nothing below a file: not worth an open that must fail.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    for (DirectoryListing& listing : listings_) {
        if (listing.isOf(st.st_dev, st.st_ino)) {
            listing.rename(directory);
            return &listing;
        }
    }
    DirectoryListing& listing = listings_[next_];
    next_ = (next_ + 1) % kept;
    listing.list(directory, st.st_dev, st.st_ino);
    return listing.isOf(directory) ? &listing : nullptr;
}

PathWalk::PathWalk(std::string base, bool clampAtBase) : base_(std::move(base)), clampAtBase_(clampAtBase) {
    while (base_.size() > 1 && base_.back() == '/') base_.pop_back();
}

void PathWalk::walk(std::string_view rest) {
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto end = rest.find_first_of("\\/", start);
        const auto stop = end == std::string_view::npos ? rest.size() : end;
        if (stop > start) step(rest.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

// Builds the host path one component at a time, so each look-up without
// regard to case happens in the directory that was really found.
void PathWalk::step(std::string_view part) {
    const auto separate = [this] {
        if (!base_.empty() && base_.back() != '/') base_ += '/';
    };
    if (part == ".") return;
    if (part == "..") {
        if (!marks_.empty()) {
            // Back in a folder walked through: found as it was then.
            base_.resize(marks_.back().parentLength);
            found_ = marks_.back().parentFound;
            absent_ = marks_.back().parentAbsent;
            marks_.pop_back();
        } else if (!clampAtBase_) {
            // Above the start of a relative path: kept, and never taken back.
            separate();
            base_ += part;
        }
        return;
    }
    const std::size_t parentLength = base_.size();
    marks_.push_back(Mark{parentLength, found_, absent_});
    separate();
    const std::size_t partStart = base_.size();
    base_ += part;
    if (!found_) return;
    const std::string_view parent(base_.data(), parentLength);
    const DirectoryListing* listing = listings_->atHand(parent);
    if (!listing) {
        if (exists(base_, passedLink_)) return;
        listing = listings_->list(parent);
    } else if (const auto entry = listing->find(part)) {
        // Listed as written: what the listing tells of it is enough.
        if (entry->type == DT_LNK || (entry->type == DT_UNKNOWN && !exists(base_, passedLink_)))
            passedLink_ = true;
        return;
    }
    const auto match = listing ? listing->findIgnoringCase(part) : std::nullopt;
    if (!match) {
        found_ = false;
        absent_ = listing != nullptr;
        return;
    }
    base_.resize(partStart);
    base_ += match->name;
    // What the listing tells of its type is enough, as for a name listed as
    // written; without a type it is looked at, and one listed, yet not to be
    // looked at, is taken for a link.
    if (match->type == DT_LNK || (match->type == DT_UNKNOWN && !exists(base_, passedLink_))) passedLink_ = true;
}

}  // namespace platform
