#include "platform/cd_image.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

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

// The volume as libarchive reads it for the one pass over its directory:
// blocks read with pread, so a sector that cannot be read is an error
// return, not a bus error, and what libarchive skips (the files' bytes) is
// never read. Each block's place on the volume is kept, so that a pointer
// into it tells where a file's bytes start.
class VolumeReader {
public:
    VolumeReader(int fd, std::uint64_t size) : fd_(fd), size_(size), block_(blockBytes) {}
    VolumeReader(const VolumeReader&) = delete;
    VolumeReader& operator=(const VolumeReader&) = delete;

    bool open(archive* a) {
        return archive_read_set_callback_data(a, this) == ARCHIVE_OK &&
               archive_read_set_read_callback(a, &VolumeReader::read) == ARCHIVE_OK &&
               archive_read_set_skip_callback(a, &VolumeReader::skip) == ARCHIVE_OK &&
               archive_read_open1(a) == ARCHIVE_OK;
    }
    // The volume offset of a byte handed out from the last block read.
    bool offsetOf(const void* p, std::uint64_t& offset) const {
        const auto* byte = static_cast<const unsigned char*>(p);
        if (byte < block_.data() || byte >= block_.data() + blockLength_) return false;
        offset = blockOffset_ + static_cast<std::uint64_t>(byte - block_.data());
        return true;
    }

private:
    static constexpr std::size_t blockBytes = 64 * 1024;  // a whole number of 2 KiB sectors

    static la_ssize_t read(archive* a, void* self, const void** buffer) {
        auto& r = *static_cast<VolumeReader*>(self);
        const std::uint64_t left = r.size_ - r.position_;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, blockBytes));
        ssize_t n = 0;
        do {
            n = ::pread(r.fd_, r.block_.data(), want, static_cast<off_t>(r.position_));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            archive_set_error(a, errno, "%s", std::strerror(errno));
            return -1;
        }
        r.blockOffset_ = r.position_;
        r.blockLength_ = static_cast<std::size_t>(n);
        r.position_ += static_cast<std::uint64_t>(n);
        *buffer = r.block_.data();
        return n;
    }
    static la_int64_t skip(archive*, void* self, la_int64_t request) {
        auto& r = *static_cast<VolumeReader*>(self);
        const std::uint64_t left = r.size_ - r.position_;
        const auto n = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(std::max<la_int64_t>(request, 0)));
        r.position_ += n;
        return static_cast<la_int64_t>(n);
    }

    int fd_;
    std::uint64_t size_;
    std::vector<unsigned char> block_;
    std::uint64_t position_ = 0;
    std::uint64_t blockOffset_ = 0;
    std::size_t blockLength_ = 0;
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
// block as a pointer into the block it was given last. Compressed files
// (zisofs) are not raw bytes there.
bool dataOffset(archive* a, const VolumeReader& volume, std::uint64_t& offset) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t at = 0;
    if (archive_read_data_block(a, &block, &size, &at) != ARCHIVE_OK || at != 0) return false;
    return volume.offsetOf(block, offset);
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
    index(fd.get(), size);
}

void CdImage::index(int fd, std::uint64_t size) {
    const Utf8Names utf8;
    VolumeReader volume(fd, size);
    std::unique_ptr<archive, ArchiveReader> a(archive_read_new());
    if (!a || archive_read_support_format_iso9660(a.get()) != ARCHIVE_OK || !volume.open(a.get())) {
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
            if (e.size > 0 && !dataOffset(a.get(), volume, e.offset)) continue;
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
