#include "platform/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/owned_fd.h"

namespace platform {

namespace {

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// A folder opened only to look up names from, reached with no link on the
// way: rest, relative to at.
int openFolderWithoutLinks(int at, const char* rest) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, at, rest, &how, sizeof how));
}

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
void DirectoryListing::list(std::string_view directory, dev_t device, ino_t inode, int from, const char* rest) {
    directory_ = directory;
    device_ = device;
    inode_ = inode;
    entries_.clear();
    lastOfKind_.fill(0);
    const OwnedFd dir(::openat(from, rest, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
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
            lastOfKind_.fill(0);
            return;
        }
        if (got == 0) return;
        // Each kept entry takes less room than the kernel's record of it.
        entries_.reserve(entries_.size() + static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const PackedEntry entry = unpack(buffer.data() + at);
            keep(entry.type, entry.name);
            at += entry.length;
        }
    }
}

// Each entry as kept: its type, its name's length (two bytes, low first),
// where the entry before it of the same kind begins (four bytes, one more
// than its place; none: 0), its name. Names of one kind have one length and
// one first letter in either case: a look-up reads only the names of the
// kind of the one it looks for.
namespace {

constexpr std::size_t entryHead = 7;

std::size_t readNumber(const std::string& entries, std::size_t at, std::size_t bytes) {
    std::size_t number = 0;
    for (std::size_t i = bytes; i-- > 0;) number = number << 8 | static_cast<unsigned char>(entries[at + i]);
    return number;
}

void putNumber(char* at, std::size_t number, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i, number >>= 8) at[i] = static_cast<char>(number & 0xff);
}

}  // namespace

std::size_t DirectoryListing::kindOf(std::string_view name) {
    const auto first = name.empty() ? 0u : static_cast<unsigned char>(asciiUpper(name[0]));
    return (name.size() * 31 + first) % kinds;
}

void DirectoryListing::keep(unsigned char type, std::string_view name) {
    auto& last = lastOfKind_[kindOf(name)];
    const std::size_t at = entries_.size();
    std::array<char, entryHead> head{};
    head[0] = static_cast<char>(type);
    putNumber(head.data() + 1, name.size(), 2);
    putNumber(head.data() + 3, last, 4);
    entries_.append(head.data(), head.size());
    entries_ += name;
    last = static_cast<std::uint32_t>(at + 1);
}

template <typename Each>
void DirectoryListing::forEachOfKind(std::string_view name, Each&& each) const {
    for (std::size_t next = lastOfKind_[kindOf(name)]; next != 0;) {
        const std::size_t at = next - 1;
        const std::size_t size = readNumber(entries_, at + 1, 2);
        next = readNumber(entries_, at + 3, 4);
        if (size == name.size() &&
            each(Entry{std::string_view(entries_.data() + at + entryHead, size),
                       static_cast<unsigned char>(entries_[at])}))
            return;
    }
}

std::optional<DirectoryListing::Entry> DirectoryListing::findIgnoringCase(std::string_view name) const {
    std::optional<Entry> best;
    forEachOfKind(name, [&](const Entry& candidate) {
        if (sameIgnoringCase(candidate.name, name) && (!best || candidate.name < best->name)) best = candidate;
        return false;
    });
    return best;
}

std::optional<DirectoryListing::Entry> DirectoryListing::find(std::string_view name) const {
    std::optional<Entry> found;
    // A directory holds a name once.
    forEachOfKind(name, [&](const Entry& candidate) {
        if (candidate.name == name) found = candidate;
        return found.has_value();
    });
    return found;
}

const DirectoryListing* DirectoryListings::atHand(std::string_view directory) const {
    for (const DirectoryListing& listing : listings_)
        if (listing.isOf(directory)) return &listing;
    return nullptr;
}

const DirectoryListing* DirectoryListings::list(std::string_view directory, int at, const char* rest) {
    struct stat st {};
    // Nothing below a file: not worth an open that must fail.
    if (rest == nullptr || ::fstatat(at, rest, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    for (DirectoryListing& listing : listings_) {
        if (listing.isOf(st.st_dev, st.st_ino)) {
            listing.rename(directory);
            return &listing;
        }
    }
    DirectoryListing& listing = listings_[next_];
    next_ = (next_ + 1) % kept;
    listing.list(directory, st.st_dev, st.st_ino, at, rest);
    return listing.isOf(directory) ? &listing : nullptr;
}

// A folder one walk holds open, so that a look-up far below the start names
// the few components below that folder rather than the whole path, whose
// every component the kernel would walk again for each look-up. A look-up
// from a folder means what the whole path means when the folder was reached
// with no link on the way (the links of a path share one limit, as its
// length does, which is checked here); a folder with a link on its way is
// not held, and look-ups below it name the path from the last one held.
// Near the start the whole path is named: holding a folder costs more
// system calls than a short path costs the kernel.
class PathWalk::Place {
public:
    explicit Place(const std::string& path) : path_(path) {}

    // Where the walk's path, cut to length, is looked up from: rest (null
    // when the path is too long to name) relative to at.
    struct From {
        int at;
        const char* rest;
    };
    From from(std::size_t length);
    // Whether the walk's path cut to length names an entry; linkOrUnknown
    // is set when it is a symbolic link.
    bool exists(std::size_t length, bool& linkOrUnknown);
    // The walk's path cut to length names the folder it looks in next: held
    // when it is far below the one held and reached with no link.
    void enter(std::size_t length);
    // The walk's path was cut to length (back to a folder walked through).
    void cut(std::size_t length);
    // How many ".." from the current directory reach the root, past which
    // more ".." stay there; none when the kernel cannot tell.
    std::optional<std::size_t> rootAbove();
    // Room for a name of a folder the walk lists.
    std::string& keyRoom() { return key_; }

private:
    // Components from the folder held on, before one more is held.
    static constexpr std::size_t far = 6;
    // The part of the path from the folder held (of heldLength) to length.
    const char* restBelow(std::size_t heldLength, std::size_t length);

    const std::string& path_;
    OwnedFd held_;
    std::size_t heldLength_ = 0;
    // A folder of this length or longer has a link, or no folder, on its
    // way: not to be held while the path keeps that part.
    std::size_t unreachable_ = std::string::npos;
    std::string rest_;
    bool rootAboveKnown_ = false;
    std::optional<std::size_t> rootAbove_;
    std::string key_;
};

std::optional<std::size_t> PathWalk::Place::rootAbove() {
    if (rootAboveKnown_) return rootAbove_;
    rootAboveKnown_ = true;
    // The kernel names the current directory from the root, one component
    // for each ".." that climbs back: a directory it cannot reach so is no
    // answer.
    std::array<char, PATH_MAX> here;
    if (::getcwd(here.data(), here.size()) == nullptr || here[0] != '/') return rootAbove_;
    const std::string_view path(here.data());
    rootAbove_ = static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) - (path == "/" ? 1 : 0);
    return rootAbove_;
}

const char* PathWalk::Place::restBelow(std::size_t heldLength, std::size_t length) {
    if (length == heldLength) return ".";
    if (heldLength > 0 && path_[heldLength] == '/') ++heldLength;
    if (length == path_.size()) return path_.c_str() + heldLength;
    rest_.assign(path_, heldLength, length - heldLength);
    return rest_.c_str();
}

PathWalk::Place::From PathWalk::Place::from(std::size_t length) {
    // The kernel refuses a path this long, however it is reached.
    if (std::max<std::size_t>(length, 1) >= PATH_MAX) return From{AT_FDCWD, nullptr};
    if (held_.get() >= 0) return From{held_.get(), restBelow(heldLength_, length)};
    return From{AT_FDCWD, restBelow(0, length)};
}

void PathWalk::Place::enter(std::size_t length) {
    if (length >= unreachable_ || length >= PATH_MAX) return;
    const std::size_t heldLength = held_.get() >= 0 ? heldLength_ : 0;
    if (length <= heldLength) return;
    if (static_cast<std::size_t>(std::count(path_.begin() + static_cast<std::ptrdiff_t>(heldLength),
                                            path_.begin() + static_cast<std::ptrdiff_t>(length), '/')) < far)
        return;
    const From where = from(length);
    OwnedFd folder(openFolderWithoutLinks(where.at, where.rest));
    if (folder.get() < 0) {
        unreachable_ = length;
        return;
    }
    held_ = std::move(folder);
    heldLength_ = length;
}

void PathWalk::Place::cut(std::size_t length) {
    if (held_.get() >= 0 && heldLength_ > length) held_.reset();
    if (unreachable_ > length) unreachable_ = std::string::npos;
}

bool PathWalk::Place::exists(std::size_t length, bool& linkOrUnknown) {
    const From where = from(length);
    struct stat st {};
    if (where.rest == nullptr || ::fstatat(where.at, where.rest, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) linkOrUnknown = true;
    return true;
}

PathWalk::PathWalk(std::string base, bool clampAtBase) : base_(std::move(base)), clampAtBase_(clampAtBase) {
    while (base_.size() > 1 && base_.back() == '/') base_.pop_back();
}

void PathWalk::walk(std::string_view rest) {
    // A folder is held only while the walk goes: nothing outlives it.
    Place place(base_);
    if (rest.empty()) return;
    // The next of each separator, each found by one pass over the text.
    const char* const end = rest.data() + rest.size();
    const auto next = [end](char separator, const char* from) {
        const void* found = std::memchr(from, separator, static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
    };
    const char* start = rest.data();
    const char* backslash = next('\\', start);
    const char* slash = next('/', start);
    for (;;) {
        const char* stop = std::min(backslash, slash);
        if (stop > start) step(std::string_view(start, static_cast<std::size_t>(stop - start)), place);
        if (stop == end) break;
        start = stop + 1;
        if (backslash == stop) backslash = next('\\', start);
        if (slash == stop) slash = next('/', start);
    }
}

// What the folder the walk's path names when cut to length is listed as.
// Above a relative start the ".." past the root stay there, so a folder
// reached over more of them is the one reached over just enough: named so,
// its listing is at hand under that name whichever way the walk came. A
// path too long for the kernel keeps its own name.
std::string_view PathWalk::listingName(std::size_t length, Place& place) const {
    const std::string_view parent(base_.data(), length);
    if (clampAtBase_ || marks_.empty() || base_.size() >= PATH_MAX) return parent;
    // The ".." kept above the start: "..", "../..", and so on.
    const std::size_t climbed = marks_.front().parentLength;
    if (climbed < 2) return parent;
    const std::size_t dotDots = (climbed + 1) / 3;
    const auto enough = dotDots > 1 ? place.rootAbove() : std::nullopt;
    if (!enough || dotDots <= *enough) return parent;
    std::string& key = place.keyRoom();
    key.assign(base_, 0, *enough == 0 ? 0 : *enough * 3 - 1);
    key += parent.substr(climbed);
    return key;
}

// Builds the host path one component at a time, so each look-up without
// regard to case happens in the directory that was really found.
void PathWalk::step(std::string_view part, Place& place) {
    const auto separate = [this] {
        if (!base_.empty() && base_.back() != '/') base_ += '/';
    };
    if (part == ".") return;
    if (part == "..") {
        if (!marks_.empty()) {
            // Back in a folder walked through: found as it was then.
            base_.resize(marks_.back().parentLength);
            place.cut(base_.size());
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
    const std::string_view key = listingName(parentLength, place);
    const auto listParent = [&] {
        place.enter(parentLength);
        const auto where = place.from(parentLength);
        return listings_->list(key, where.at, where.rest);
    };
    // Above a relative start each ".." names its folder anew, most often
    // one listed before under another name ("/", once the root is reached):
    // its identity is looked at first, and a listing at hand answers for
    // the name.
    const bool aboveStart = !clampAtBase_ && marks_.size() == 1 && base_.size() < PATH_MAX &&
                            parent.ends_with("..") && (parent.size() == 2 || parent[parent.size() - 3] == '/');
    const DirectoryListing* listing = listings_->atHand(key);
    if (!listing && aboveStart) listing = listParent();
    if (!listing) {
        place.enter(parentLength);
        if (place.exists(base_.size(), passedLink_)) return;
        if (!aboveStart) listing = listParent();
    } else if (const auto entry = listing->find(part)) {
        // Listed as written: what the listing tells of it is enough.
        if (entry->type == DT_LNK || (entry->type == DT_UNKNOWN && !place.exists(base_.size(), passedLink_)))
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
    if (match->type == DT_LNK || (match->type == DT_UNKNOWN && !place.exists(base_.size(), passedLink_)))
        passedLink_ = true;
}

}  // namespace platform
