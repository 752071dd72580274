#include "platform/cd_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/cd_reader.h"
#include "platform/cd_volume.h"
#include "platform/dos_names.h"

namespace platform {

namespace {

std::string systemText(int error) { return std::strerror(error); }

void addParents(std::unordered_map<std::string, CdImage::Entry>& entries, std::string key) {
    for (auto slash = key.rfind('/'); slash != std::string::npos; slash = key.rfind('/')) {
        key.resize(slash);
        entries[key].directory = true;
    }
}

std::vector<std::string> partsOf(std::string_view key) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < key.size();) {
        const auto slash = std::min(key.find('/', start), key.size());
        parts.emplace_back(key.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// A link's target taken from the folder the link stands in; nothing when it
// leads out of the volume (an absolute path names the host's files, and a
// ".." may not climb above the root).
std::optional<std::vector<std::string>> insideTarget(std::vector<std::string> folder, std::string_view target) {
    if (target.starts_with('/')) return std::nullopt;
    for (const auto& part : partsOf(target)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (folder.empty()) return std::nullopt;
            folder.pop_back();
            continue;
        }
        const std::string key = cdNameKey(part);
        if (key.empty()) continue;
        folder.push_back(key);
    }
    return folder;
}

// What tells one disc from another: the primary volume descriptor's volume
// id, creation time and volume size, and the size of the file or device. A
// descriptor that cannot be read gives a key of its own, so that a disc put
// in later is seen.
std::string volumeKeyFrom(std::uint64_t size, std::string_view descriptor) {
    std::string key = std::to_string(size) + ' ';
    if (descriptor.size() < 830) return key + "unreadable";
    // Volume id (bytes 40-71), volume space size (80-87), creation time (813-829).
    key.append(descriptor.substr(0, 6));
    key.append(descriptor.substr(40, 32));
    key.append(descriptor.substr(80, 8));
    key.append(descriptor.substr(813, 17));
    return key;
}

// Links followed in one look-up at most, as the kernel follows them.
constexpr int mostLinks = 40;

}  // namespace

CdFile::CdFile(std::shared_ptr<CdReader> reader, std::uint32_t id, std::uint64_t generation, std::uint64_t size)
    : reader_(std::move(reader)), id_(id), generation_(generation), size_(size) {}

CdFile::~CdFile() { reader_->close({id_, generation_}); }

std::size_t CdFile::readAt(std::uint64_t at, char* into, std::size_t bytes) {
    if (at >= size_) return 0;
    bytes = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, size_ - at));
    return reader_->read({id_, generation_}, at, into, bytes);
}

CdImage::CdImage(std::string hostPath) : hostPath_(std::move(hostPath)) {
    const int fd = ::open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        problem_ = errno == ENOMEDIUM ? "no medium in " + hostPath_ : hostPath_ + ": " + systemText(errno);
        return;
    }
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
        problem_ = errno == ENOMEDIUM ? "no medium in " + hostPath_ : hostPath_ + ": " + systemText(errno);
    } else if (end == 0) {
        problem_ = hostPath_ + " is empty: no medium, or not a CD image";
    } else if (static_cast<std::uint64_t>(end) > largestCdImageBytes) {
        problem_ = hostPath_ + " is 4 GB or larger: no ISO 9660 image";
    } else {
        index(fd, static_cast<std::uint64_t>(end));
    }
    ::close(fd);
}

void CdImage::index(int fd, std::uint64_t size) {
    std::unordered_map<std::string, std::string> names;  // key -> the name it was taken from
    std::unordered_map<std::string, Entry> found;
    std::unordered_map<std::string, std::string> links;
    std::unordered_set<std::string> folders;  // as the volume names them
    const auto each = [&](const CdVolumeEntry& v) {
        // libarchive joins a record's name to its folder's with '/', and
        // gives a folder before what stands in it: a path whose folder was
        // not given is a record with a '/' in its own name, which would
        // make a folder of a file's name. A '\' is in no name a DOS path
        // reaches; taken apart, it would stand for a file of another folder.
        const auto slash = v.name.rfind('/');
        if (v.name.find('\\') != std::string::npos ||
            (slash != std::string::npos && !folders.contains(v.name.substr(0, slash))))
            return;
        if (v.kind == CdVolumeEntry::Kind::directory) folders.insert(v.name);
        const std::string key = cdNameKey(v.name);
        if (key.empty()) return;
        Entry e;
        switch (v.kind) {
        case CdVolumeEntry::Kind::directory: e.directory = true; break;
        case CdVolumeEntry::Kind::file: e = Entry{v.size, v.stretch, v.ordinal, false}; break;
        case CdVolumeEntry::Kind::hardlink: {
            // A second record of the bytes of a file already seen: libarchive
            // gives it that file's bytes.
            const auto target = found.find(cdNameKey(v.target));
            if (target == found.end()) return;
            e = target->second;
            break;
        }
        case CdVolumeEntry::Kind::symlink: break;
        }
        // Names that differ only in case: the smallest wins, as on a directory.
        const auto earlier = names.find(key);
        if (earlier != names.end() && earlier->second <= v.name) return;
        names[key] = v.name;
        addParents(found, key);
        if (v.kind == CdVolumeEntry::Kind::symlink) {
            found.erase(key);
            links[key] = v.target;
        } else {
            links.erase(key);
            found[key] = e;
        }
    };
    std::string why;
    reader_ = cdReaderFor(hostPath_);
    std::uint64_t volumeSize = 0;
    std::optional<std::string> descriptor;
    const bool read = reader_->index(fd, each, volumeSize, descriptor, why);
    // A volume that cannot be indexed is told apart by its descriptor alone
    // (given with the failure, unless the reader ended before it).
    if (!descriptor) descriptor = reader_->descriptor(fd).value_or("");
    volumeKey_ = volumeKeyFrom(size, *descriptor);
    if (!read) {
        problem_ = hostPath_ + (why == cdImageUnreadable ? ": " : " ") + why;
        return;
    }
    volumeSize_ = std::min(size, volumeSize);
    entries_ = std::move(found);
    links_ = std::move(links);
}

const CdImage::Entry* CdImage::find(std::string_view path) const {
    static constexpr Entry root{0, noStretch, 0, true};
    const std::string key = cdNameKey(path);
    if (key.empty()) return problem_.empty() ? &root : nullptr;
    return findKey(key, 0);
}

const CdImage::Entry* CdImage::findKey(const std::string& key, int hops) const {
    if (!links_.empty()) {
        const auto parts = partsOf(key);
        std::string prefix;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) prefix += '/';
            prefix += parts[i];
            const auto link = links_.find(prefix);
            if (link == links_.end()) continue;
            if (hops >= mostLinks) return nullptr;
            auto inside = insideTarget({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(i)}, link->second);
            if (!inside) return nullptr;
            inside->insert(inside->end(), parts.begin() + static_cast<std::ptrdiff_t>(i) + 1, parts.end());
            std::string next;
            for (const auto& part : *inside) {
                if (!next.empty()) next += '/';
                next += part;
            }
            if (next.empty()) return nullptr;  // a link to the root is no file
            return findKey(next, hops + 1);
        }
    }
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::unique_ptr<CdFile> CdImage::open(const Entry& entry) const {
    if (!reader_) return nullptr;
    const int fd = ::open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    const auto opened = reader_->open(fd, {volumeSize_, entry.size, entry.stretch, entry.ordinal});
    ::close(fd);
    if (!opened) return nullptr;
    return std::make_unique<CdFile>(reader_, opened->id, opened->generation, entry.size);
}

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    bool operator==(const Identity& o) const {
        return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::string volumeKeyOf(const std::string& hostRoot) {
    const int fd = ::open(hostRoot.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "unreadable";
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const auto sector = end > 0 ? cdReaderFor(hostRoot)->descriptor(fd) : std::nullopt;
    ::close(fd);
    return end > 0 ? volumeKeyFrom(static_cast<std::uint64_t>(end), sector ? std::string_view(*sector) : "")
                   : "unreadable";
}

struct Cached {
    Identity identity;
    std::string volumeKey;
    std::shared_ptr<const CdImage> image;
};

struct ImageCache {
    std::mutex guard;
    std::map<std::string, Cached> images;
};

ImageCache& imageCache() {
    static ImageCache cache;
    return cache;
}

void readAgain(Cached& cached, const std::string& hostRoot, const Identity& identity) {
    cached.identity = identity;
    cached.image = std::make_shared<const CdImage>(hostRoot);
    cached.volumeKey = cached.image->volumeKey();
}

}  // namespace

std::shared_ptr<const CdImage> cdImageAt(const std::string& hostRoot, bool* readNow) {
    if (readNow) *readNow = false;
    struct stat st {};
    if (::stat(hostRoot.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) return nullptr;
    const Identity identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    ImageCache& cache = imageCache();
    const std::lock_guard lock(cache.guard);
    auto& cached = cache.images[hostRoot];
    // A file is read again when it was rewritten; a device that had no
    // medium is looked at again, as one may have been put in since.
    const bool deviceWithout = S_ISBLK(st.st_mode) && cached.image && !cached.image->problem().empty();
    if (!cached.image || !(cached.identity == identity) || deviceWithout) {
        readAgain(cached, hostRoot, identity);
        if (readNow) *readNow = true;
    }
    return cached.image;
}

void recheckCdImages() {
    ImageCache& cache = imageCache();
    const std::lock_guard lock(cache.guard);
    for (auto& [root, cached] : cache.images)
        if (cached.image && volumeKeyOf(root) != cached.volumeKey) cached.image.reset();
}

std::shared_ptr<const CdImage> changedCdImageAt(const std::string& hostRoot) {
    ImageCache& cache = imageCache();
    {
        const std::lock_guard lock(cache.guard);
        const auto it = cache.images.find(hostRoot);
        if (it == cache.images.end() || !it->second.image || volumeKeyOf(hostRoot) == it->second.volumeKey)
            return nullptr;
        it->second.image.reset();
    }
    return cdImageAt(hostRoot);
}

void forgetCdImages() {
    ImageCache& cache = imageCache();
    const std::lock_guard lock(cache.guard);
    cache.images.clear();
}

}  // namespace platform
