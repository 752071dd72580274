#include "platform/drives.h"

#include "platform/floppy_drives.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

struct DefaultDrive {
    char letter;
    std::string_view root;
};

// A and B are the machine's floppy drives, looked for when asked.
constexpr std::array defaultDrives{
    DefaultDrive{'C', "/"},
    DefaultDrive{'D', "/media/cdrom"},
};

// The path with every link on the way followed: one open resolves it all,
// and the kernel names what it reached. The C library's way reads each
// component on its own, each a look-up of the whole path again; it stays
// for a system without /proc.
std::string realPathOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return {};
    std::array<char, 32> link{};
    constexpr std::string_view prefix = "/proc/self/fd/";
    std::copy(prefix.begin(), prefix.end(), link.begin());
    std::to_chars(link.data() + prefix.size(), link.data() + link.size() - 1, fd);
    std::array<char, PATH_MAX> named;
    const ssize_t length = ::readlink(link.data(), named.data(), named.size());
    ::close(fd);
    // Anything but an absolute path (a name the kernel cannot reach from
    // here, or one cut short) is left to the C library.
    if (length > 0 && static_cast<std::size_t>(length) < named.size() && named[0] == '/')
        return std::string(named.data(), static_cast<std::size_t>(length));
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string{};
}

// What the path really names, through every symbolic link on the way, lies
// in the drive: a link on a CD that leads elsewhere is not followed. Below
// a missing component the longest part that exists decides.
// realRoot: the root's real path; path starts with the root's first
// rootLength characters.
bool staysInside(const std::string& realRoot, std::size_t rootLength, const std::string& path) {
    if (realRoot.empty() || realRoot == "/") return true;
    std::string real = realPathOf(path);
    if (real.empty()) {
        // The parts longer than the root (which exists) that end at a '/',
        // shortest first. Each exists only when every shorter one does, so
        // the longest that exists is found by halving.
        std::vector<std::size_t> ends;
        for (std::size_t i = rootLength + 1; i < path.size(); ++i)
            if (path[i] == '/') ends.push_back(i);
        std::size_t low = 0, high = ends.size();  // the answer lies in [low, high)
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            std::string probe = realPathOf(path.substr(0, ends[middle]));
            if (probe.empty()) {
                high = middle;
            } else {
                real = std::move(probe);
                low = middle + 1;
            }
        }
        if (real.empty()) return true;
    }
    return real == realRoot || real.starts_with(realRoot + "/");
}

}  // namespace

std::optional<std::string> driveRoot(char letter) {
    if (!isAsciiLetter(letter)) return std::nullopt;
    const char upper = asciiUpper(letter);
    std::string variable = "DOS_DRIVE_";
    variable += upper;
    if (const char* value = std::getenv(variable.c_str())) {
        // An empty value takes the drive away, even one that has a default.
        if (*value == '\0') return std::nullopt;
        return std::string(value);
    }
    for (const auto& drive : defaultDrives)
        if (drive.letter == upper) return std::string(drive.root);
    if (auto floppy = defaultFloppyDrive(upper); !floppy.empty()) return floppy;
    return std::nullopt;
}

namespace {

// A DOS path is a C string: it ends at its first NUL, as every open of the
// host path would read it.
std::string_view asCString(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

DosFolder::DosFolder(std::string_view dosFolder) {
    const std::string_view path = asCString(dosFolder);
    ended_ = path.size() < dosFolder.size();
    if (path.size() >= 2 && path[1] == ':') {
        root_ = driveRoot(path[0]);
        if (!root_) return;
        // No current directory per drive here: "X:name" starts at the root too.
        walk_.emplace(*root_, true);
        walk_->walk(path.substr(2));
        return;
    }
    const bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    walk_.emplace(absolute ? "/" : "", absolute);
    walk_->walk(path);
}

std::optional<DosFolder::Found> DosFolder::find(std::string_view name) const& {
    if (!walk_) return std::nullopt;
    PathWalk walk = *walk_;
    if (!ended_) walk.walk(asCString(name));
    return judged(walk);
}

std::optional<DosFolder::Found> DosFolder::find(std::string_view name) && {
    if (!walk_) return std::nullopt;
    if (!ended_) walk_->walk(asCString(name));
    return judged(*walk_);
}

std::optional<DosFolder::Found> DosFolder::judged(PathWalk& walk) const {
    // With no link on the way the path is the root's and names below it.
    if (root_ && walk.passedLink()) {
        if (!realRoot_) realRoot_ = realPathOf(*root_);
        std::size_t rootLength = root_->size();
        while (rootLength > 1 && (*root_)[rootLength - 1] == '/') --rootLength;
        if (!staysInside(*realRoot_, rootLength, walk.path())) return std::nullopt;
    }
    const bool absent = walk.absent();
    return Found{std::move(walk).takePath(), absent};
}

std::optional<std::string> DosFolder::path(std::string_view name) const {
    auto found = find(name);
    if (!found) return std::nullopt;
    return std::move(found->path);
}

std::optional<std::string> hostPath(std::string_view dosPath) {
    // The folder is the whole path, and not needed after: no copy of its walk.
    auto found = DosFolder(dosPath).find({});
    if (!found) return std::nullopt;
    return std::move(found->path);
}

}  // namespace platform
