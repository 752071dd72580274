#include "platform/drives.h"

#include "platform/floppy_drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <memory>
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

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

// Whether path names an entry; linkOrUnknown is set when it is a symbolic
// link, or when what it is cannot be told.
bool exists(const std::string& path, bool& linkOrUnknown) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) linkOrUnknown = true;
    return true;
}

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// The entry of directory that equals name without regard to case. When
// several do (a case-sensitive file system), the smallest name wins so the
// choice does not depend on the order the directory lists them in.
std::optional<std::string> findIgnoringCase(const std::string& directory, std::string_view name) {
    std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.empty() ? "." : directory.c_str()));
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view candidate(entry->d_name);
        if (sameIgnoringCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    return best;
}

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find_first_of("\\/", start);
        const auto stop = end == std::string_view::npos ? path.size() : end;
        if (stop > start) parts.push_back(path.substr(start, stop - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// Builds the host path below base, one component at a time, so each lookup
// without regard to case happens in the directory that was really found.
// ".." never climbs above base when base is a drive root. passedLink is set
// when a component walked into is a symbolic link (or might be one): only
// then can the result lead anywhere but below base.
std::string walk(std::string base, std::string_view rest, bool clampAtBase, bool& passedLink) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const auto separate = [&base] {
        if (!base.empty() && base.back() != '/') base += '/';
    };
    std::vector<std::size_t> marks;  // base length before each component walked into
    bool found = true;               // below a missing component nothing is looked up
    for (std::string_view part : components(rest)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!marks.empty()) {
                base.resize(marks.back());
                marks.pop_back();
                found = exists(base.empty() ? std::string(".") : base, passedLink);
            } else if (!clampAtBase) {
                // Above the start of a relative path: kept, and never taken back.
                separate();
                base += part;
            }
            continue;
        }
        const std::size_t parentLength = base.size();
        marks.push_back(parentLength);
        separate();
        const std::size_t partStart = base.size();
        base += part;
        if (found && !exists(base, passedLink)) {
            if (auto match = findIgnoringCase(base.substr(0, parentLength), part)) {
                base.resize(partStart);
                base += *match;
                // Listed, yet not to be looked at: taken for a link.
                if (!exists(base, passedLink)) passedLink = true;
            } else {
                found = false;
            }
        }
    }
    return base;
}

std::string realPathOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string{};
}

// What the path really names, through every symbolic link on the way, lies
// in the drive: a link on a CD that leads elsewhere is not followed. Below
// a missing component the longest part that exists decides.
bool staysInside(const std::string& root, const std::string& path) {
    const std::string realRoot = realPathOf(root);
    if (realRoot.empty() || realRoot == "/") return true;
    std::string real = realPathOf(path);
    if (real.empty()) {
        // The parts that end at a '/' (none at the very start), shortest
        // first. Each exists only when every shorter one does, so the
        // longest that exists is found by halving.
        std::vector<std::size_t> ends;
        for (std::size_t i = 1; i < path.size(); ++i)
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

std::optional<std::string> hostPath(std::string_view dosPath) {
    // A DOS path is a C string: it ends at its first NUL, as every open of
    // the host path would read it.
    dosPath = dosPath.substr(0, dosPath.find('\0'));
    if (dosPath.size() >= 2 && dosPath[1] == ':') {
        auto root = driveRoot(dosPath[0]);
        if (!root) return std::nullopt;
        // No current directory per drive here: "X:name" starts at the root too.
        bool passedLink = false;
        std::string path = walk(*root, dosPath.substr(2), true, passedLink);
        // With no link on the way the path is the root's and names below it.
        if (passedLink && !staysInside(*root, path)) return std::nullopt;
        return path;
    }
    const bool absolute = !dosPath.empty() && (dosPath[0] == '\\' || dosPath[0] == '/');
    bool passedLink = false;
    return walk(absolute ? "/" : "", dosPath, absolute, passedLink);
}

}  // namespace platform
