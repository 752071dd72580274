#pragma once
// The walk of a DOS path's components down a host directory tree, each
// component not found as written matched without regard to case. The walk
// can be stopped after a folder and continued with several names from
// there, so a caller looking for many files in one folder walks it once.
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A directory's entries, as read at one moment.
class DirectoryListing {
public:
    struct Entry {
        std::string_view name;
        unsigned char type;  // as the directory tells it (DT_*)
    };

    // Whether directory's entries are at hand (read, and readable).
    bool isOf(std::string_view directory) const { return listed_ && directory == directory_; }
    // Whether these are the entries of the directory with that identity.
    bool isOf(dev_t device, ino_t inode) const { return listed_ && device == device_ && inode == inode_; }
    // Reads the entries of directory, which has that identity, opened as
    // rest from the folder from (AT_FDCWD: the current directory).
    void list(std::string_view directory, dev_t device, ino_t inode, int from, const char* rest);
    // The same entries, now known by another name of their directory.
    void rename(std::string_view directory) { directory_ = directory; }

    // Of the entries at hand: the one named so.
    std::optional<Entry> find(std::string_view name) const;
    // The one that equals name without regard to case; the smallest name
    // when several do, so the choice does not depend on the order the
    // directory lists them in.
    std::optional<Entry> findIgnoringCase(std::string_view name) const;

private:
    bool listed_ = false;
    std::string directory_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    static constexpr std::size_t kinds = 64;
    static std::size_t kindOf(std::string_view name);
    void keep(unsigned char type, std::string_view name);
    template <typename Each>
    void forEachOfKind(std::string_view name, Each&& each) const;
    std::string entries_;  // each: its type, its name's length, the one before of its kind, its name
    std::array<std::uint32_t, kinds> lastOfKind_{};  // where each kind's last entry begins, one more
};

// The last few directories a walk read for a look-up without regard to
// case, kept for its later look-ups in them: walks that go into a folder
// and out again, or look for several names there, read each once. Shared
// by the copies of a walk; a walk's own snapshot of the tree, never kept
// longer.
class DirectoryListings {
public:
    // directory's entries when they were read before; else null.
    const DirectoryListing* atHand(std::string_view directory) const;
    // Reads directory's entries, unless it is one read before under another
    // name (through a link, or "x/.."); null when it cannot be read (a
    // directory that cannot be listed may still be walked through: its
    // names are then looked at one by one). The directory is reached as
    // rest from the folder from (AT_FDCWD: the current directory). which
    // names what the path directory names.
    const DirectoryListing* list(std::string_view directory, int at, const char* rest);

private:
    static constexpr std::size_t kept = 8;
    std::array<DirectoryListing, kept> listings_;
    std::size_t next_ = 0;  // the one read over next
};

class PathWalk {
public:
    // base: where the walk starts; clampAtBase: ".." never climbs above it
    // (a drive's root), else ".." above it is kept as written.
    PathWalk(std::string base, bool clampAtBase);

    // Walks the components of rest, separated by '\' or '/'.
    void walk(std::string_view rest);

    // The host path walked to.
    const std::string& path() const { return base_; }
    std::string takePath() && { return std::move(base_); }
    // A component walked into is a symbolic link (or might be one): only
    // then can the path lead anywhere but below the start.
    bool passedLink() const { return passedLink_; }
    // The path names nothing: a component on the way is not in its
    // folder's listing (not merely unreadable).
    bool absent() const { return absent_; }

private:
    class Place;  // a folder a walk holds open while it goes
    void step(std::string_view part, Place& place);
    std::string_view listingName(std::size_t length, Place& place) const;

    struct Mark {
        std::size_t parentLength;  // of base before the component
        bool parentFound;          // the component's parent was found
        bool parentAbsent;         // or known to be absent
    };
    std::string base_;
    bool clampAtBase_;
    std::vector<Mark> marks_;  // one per component walked into
    bool found_ = true;        // below a missing component nothing is looked up
    bool absent_ = false;      // a component is missing from its folder's listing
    bool passedLink_ = false;
    std::shared_ptr<DirectoryListings> listings_ = std::make_shared<DirectoryListings>();
};

}  // namespace platform
