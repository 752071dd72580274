#include "platform/path_walk.h"

#include <dirent.h>
#include <sys/stat.h>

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

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

}  // namespace

void DirectoryListing::list(std::string_view directory, dev_t device, ino_t inode) {
    directory_ = directory;
    device_ = device;
    inode_ = inode;
    entries_.clear();
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.empty() ? "." : directory_.c_str()));
    listed_ = dir != nullptr;
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        entries_ += static_cast<char>(entry->d_type);
        entries_ += entry->d_name;
        entries_ += '\0';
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
    if (::stat(path.c_str(), &st) != 0) return nullptr;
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
    // Listed, yet not to be looked at: taken for a link.
    if (!exists(base_, passedLink_)) passedLink_ = true;
}

}  // namespace platform
