#include "platform/cd_image.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/dos_names.h"

namespace platform {

namespace {

struct ArchiveReader {
    void operator()(archive* a) const noexcept { archive_read_free(a); }
};

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The volume mapped for the one pass over its directory.
class Mapping {
public:
    Mapping(int fd, std::uint64_t size) : size_(size) {
        void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at != MAP_FAILED) data_ = static_cast<const unsigned char*>(at);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    }
    const unsigned char* data() const { return data_; }

private:
    const unsigned char* data_ = nullptr;
    std::uint64_t size_;
};

std::string systemText(int error) { return std::strerror(error); }

// libarchive turns Joliet's UTF-16 names into the locale's character set and
// drops a name that set cannot hold (all of them outside ASCII, in the C
// locale). While the directory is read this thread's character set is
// UTF-8, so every name arrives, as UTF-8; the process's locale is untouched.
class Utf8Names {
public:
    Utf8Names() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_) previous_ = ::uselocale(utf8_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;
    ~Utf8Names() {
        if (!utf8_) return;
        ::uselocale(previous_);
        ::freelocale(utf8_);
    }

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

// Where a file's bytes start on the volume: libarchive hands out its first
// block as a pointer into the mapped volume (it copies nothing for a volume
// given as memory). Compressed files (zisofs) are not raw bytes there.
bool dataOffset(archive* a, const unsigned char* volume, std::uint64_t volumeSize, std::uint64_t& offset) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t at = 0;
    if (archive_read_data_block(a, &block, &size, &at) != ARCHIVE_OK || at != 0) return false;
    const auto* p = static_cast<const unsigned char*>(block);
    if (p < volume || p >= volume + volumeSize) return false;
    offset = static_cast<std::uint64_t>(p - volume);
    return true;
}

const char* entryName(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return utf8;
    return archive_entry_pathname(entry);
}

void addParents(std::unordered_map<std::string, CdImage::Entry>& entries, std::string key) {
    for (auto slash = key.rfind('/'); slash != std::string::npos; slash = key.rfind('/')) {
        key.resize(slash);
        entries[key].directory = true;
    }
}

}  // namespace

CdImage::CdImage(std::string hostPath) : hostPath_(std::move(hostPath)) {
    const FileHandle fd(::open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        problem_ = errno == ENOMEDIUM ? "no medium in " + hostPath_ : hostPath_ + ": " + systemText(errno);
        return;
    }
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0) {
        problem_ = errno == ENOMEDIUM ? "no medium in " + hostPath_ : hostPath_ + ": " + systemText(errno);
        return;
    }
    const auto size = static_cast<std::uint64_t>(end);
    if (size == 0) {
        problem_ = hostPath_ + " is empty: no medium, or not a CD image";
        return;
    }
    if (size > largestCdImageBytes) {
        problem_ = hostPath_ + " is 4 GB or larger: no ISO 9660 image";
        return;
    }
    const Mapping mapping(fd.get(), size);
    if (!mapping.data()) {
        problem_ = hostPath_ + ": " + systemText(errno);
        return;
    }
    index(mapping.data(), size);
}

void CdImage::index(const unsigned char* volume, std::uint64_t size) {
    const Utf8Names utf8;
    std::unique_ptr<archive, ArchiveReader> a(archive_read_new());
    if (!a || archive_read_support_format_iso9660(a.get()) != ARCHIVE_OK ||
        archive_read_open_memory(a.get(), volume, size) != ARCHIVE_OK) {
        problem_ = hostPath_ + " is not an ISO 9660 image";
        return;
    }
    std::unordered_map<std::string, std::string> names;  // key -> the name it was taken from
    std::unordered_map<std::string, Entry> found;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK ||
           status == ARCHIVE_WARN) {
        const char* name = entryName(entry);
        if (!name) continue;
        const std::string key = cdNameKey(name);
        if (key.empty()) continue;
        Entry e;
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            e.directory = true;
        } else if (const char* link = archive_entry_hardlink(entry)) {
            // A second name for the bytes of a file already seen.
            const auto target = found.find(cdNameKey(link));
            if (target == found.end()) continue;
            e = target->second;
        } else if (archive_entry_filetype(entry) == AE_IFREG) {
            e.size = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
            if (e.size > 0 && !dataOffset(a.get(), volume, size, e.offset)) continue;
            if (e.offset + e.size > size) {
                problem_ = hostPath_ + " names a file past its end: the image is truncated or damaged";
                return;
            }
        } else {
            continue;  // links and devices are no DOS files
        }
        // Names that differ only in case: the smallest wins, as on a directory.
        const auto earlier = names.find(key);
        if (earlier != names.end() && earlier->second <= name) continue;
        names[key] = name;
        addParents(found, key);
        found[key] = e;
    }
    if (status != ARCHIVE_EOF) {
        const char* why = archive_error_string(a.get());
        problem_ = hostPath_ + " cannot be read as an ISO 9660 image" + (why ? std::string(": ") + why : "");
        return;
    }
    entries_ = std::move(found);
}

const CdImage::Entry* CdImage::find(std::string_view path) const {
    static constexpr Entry root{0, 0, true};
    const std::string key = cdNameKey(path);
    if (key.empty()) return problem_.empty() ? &root : nullptr;
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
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

struct Cached {
    Identity identity;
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

}  // namespace

std::shared_ptr<const CdImage> cdImageAt(const std::string& hostRoot) {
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
        cached.identity = identity;
        cached.image = std::make_shared<const CdImage>(hostRoot);
    }
    return cached.image;
}

void forgetCdImages() {
    ImageCache& cache = imageCache();
    const std::lock_guard lock(cache.guard);
    cache.images.clear();
}

}  // namespace platform
