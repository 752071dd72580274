#pragma once
// The walk of a DOS path's components down a host directory tree, each
// component not found as written matched without regard to case. The walk
// can be stopped after a folder and continued with several names from
// there, so a caller looking for many files in one folder walks it once.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directory the last look-up without regard to case read, kept for
// the next one in the same directory: walks that go into a folder and out
// again (or look for several names there) read it once. Shared by the
// copies of a walk; a walk's own snapshot of the tree, never kept longer.
class DirectoryListing {
public:
    // The entry of directory that equals name without regard to case; the
    // smallest name when several do, so the choice does not depend on the
    // order the directory lists them in. Empty when none does.
    std::string findIgnoringCase(const std::string& directory, std::string_view name);

private:
    bool listedAny_ = false;
    std::string directory_;
    bool readable_ = false;
    std::string names_;  // every entry, each ended by a NUL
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
    // A component walked into is a symbolic link (or might be one): only
    // then can the path lead anywhere but below the start.
    bool passedLink() const { return passedLink_; }

private:
    void step(std::string_view part);

    struct Mark {
        std::size_t parentLength;  // of base before the component
        bool parentFound;          // the component's parent was found
    };
    std::string base_;
    bool clampAtBase_;
    std::vector<Mark> marks_;  // one per component walked into
    bool found_ = true;        // below a missing component nothing is looked up
    bool passedLink_ = false;
    std::shared_ptr<DirectoryListing> listing_ = std::make_shared<DirectoryListing>();
};

}  // namespace platform
