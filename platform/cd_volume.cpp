#include "platform/cd_volume.h"

#include <iconv.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/archive_library.h"

namespace platform {

namespace {

// libarchive turns Joliet's UTF-16 names into the locale's character set and
// drops a name that set cannot hold (all of them outside ASCII, in the C
// locale). While the volume is read this thread's character set is UTF-8,
// so every name arrives, as UTF-8; the process's locale is untouched.
// Made once and kept: making it opens the locale's files.
locale_t utf8Locale() {
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

class Utf8Names {
public:
    Utf8Names() : utf8_(utf8Locale()) {
        if (utf8_) previous_ = ::uselocale(utf8_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;
    ~Utf8Names() {
        if (utf8_) ::uselocale(previous_);
    }

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

}  // namespace

bool prepareCdReading(std::string& problem) {
    if (!archiveLibrary(problem)) return false;
    const Utf8Names utf8;
    // Joliet names are turned from UTF-16 with iconv, whose table of
    // conversions is read on its first use: read it now, and keep the
    // conversions open so that nothing of them is loaded or unloaded later.
    static const iconv_t fromJoliet = ::iconv_open("UTF-8", "UTF-16BE");
    static const iconv_t toJoliet = ::iconv_open("UTF-16BE", "UTF-8");
    (void)fromJoliet;
    (void)toJoliet;
    // The volume's times are turned with the local time zone, whose file is
    // read on first use.
    ::tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    ::mktime(&local);
    return true;
}

// The volume as libarchive reads it: blocks read with pread, so a sector
// that cannot be read is an error return, not a bus error, and what
// libarchive skips is never read. It may seek back: a file's data may lie
// before the directory that names it (the files of an earlier session on a
// disc written in several). Each block's place on the volume is kept,
// so that a pointer into it tells where a file's bytes lie.
class CdVolumeBlocks {
public:
    CdVolumeBlocks(const ArchiveLibrary& library, int fd, std::uint64_t size)
        : library_(library),
          fd_(fd),
          size_(size),
          block_(std::make_unique_for_overwrite<unsigned char[]>(blockBytes)) {}

    bool open(archive* a) {
        return library_.set_callback_data(a, this) == ARCHIVE_OK &&
               library_.set_read_callback(a, &CdVolumeBlocks::read) == ARCHIVE_OK &&
               library_.set_skip_callback(a, &CdVolumeBlocks::skip) == ARCHIVE_OK &&
               library_.set_seek_callback(a, &CdVolumeBlocks::seek) == ARCHIVE_OK && library_.open1(a) == ARCHIVE_OK;
    }
    bool atEnd() const { return position_ >= size_; }
    // The volume offset of a byte handed out from the last block read.
    bool offsetOf(const void* p, std::uint64_t& offset) const {
        const auto* byte = static_cast<const unsigned char*>(p);
        if (byte < block_.get() || byte >= block_.get() + blockLength_) return false;
        offset = blockOffset_ + static_cast<std::uint64_t>(byte - block_.get());
        return true;
    }

private:
    static constexpr std::size_t blockBytes = 64 * 1024;  // a whole number of 2 KiB sectors

    static la_ssize_t read(archive* a, void* self, const void** buffer) {
        auto& r = *static_cast<CdVolumeBlocks*>(self);
        const std::uint64_t left = r.size_ - r.position_;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, blockBytes));
        ssize_t n = 0;
        do {
            n = ::pread(r.fd_, r.block_.get(), want, static_cast<off_t>(r.position_));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            r.library_.set_error(a, errno, "%s", std::strerror(errno));
            return -1;
        }
        r.blockOffset_ = r.position_;
        r.blockLength_ = static_cast<std::size_t>(n);
        r.position_ += static_cast<std::uint64_t>(n);
        *buffer = r.block_.get();
        return n;
    }
    static la_int64_t skip(archive*, void* self, la_int64_t request) {
        auto& r = *static_cast<CdVolumeBlocks*>(self);
        const std::uint64_t left = r.size_ - r.position_;
        const auto n = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(std::max<la_int64_t>(request, 0)));
        r.position_ += n;
        return static_cast<la_int64_t>(n);
    }
    static la_int64_t seek(archive*, void* self, la_int64_t offset, int whence) {
        auto& r = *static_cast<CdVolumeBlocks*>(self);
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return ARCHIVE_FATAL;
        const auto base = static_cast<la_int64_t>(whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r.position_ : r.size_);
        if (offset < -base || offset > static_cast<la_int64_t>(r.size_) - base) return ARCHIVE_FATAL;
        r.position_ = static_cast<std::uint64_t>(base + offset);
        return static_cast<la_int64_t>(r.position_);
    }

    const ArchiveLibrary& library_;
    int fd_;
    std::uint64_t size_;
    std::unique_ptr<unsigned char[]> block_;  // filled by pread before a byte of it is handed out
    std::uint64_t position_ = 0;
    std::uint64_t blockOffset_ = 0;
    std::size_t blockLength_ = 0;
};

namespace {

struct Reader {
    const ArchiveLibrary& library;
    archive* a = nullptr;
    explicit Reader(const ArchiveLibrary& l) : library(l), a(l.read_new()) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (a) library.read_free(a);
    }
};

const char* utf8Or(const char* utf8, const char* plain) { return utf8 ? utf8 : plain; }

}  // namespace

bool readCdDirectory(int fd, std::uint64_t size, const std::function<void(const CdVolumeEntry&)>& each,
                     std::string& problem, const std::function<void(std::uint64_t)>& progress) {
    const ArchiveLibrary* library = archiveLibrary(problem);
    if (!library) {
        problem = "cannot be read: " + problem;
        return false;
    }
    const ArchiveLibrary& l = *library;
    const Utf8Names utf8;
    CdVolumeBlocks volume(l, fd, size);
    Reader reader(l);
    if (!reader.a || l.support_format_iso9660(reader.a) != ARCHIVE_OK || !volume.open(reader.a)) {
        problem = "is not an ISO 9660 image";
        return false;
    }
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    std::uint32_t ordinal = 0;
    CdVolumeEntry e;  // one for all: its texts keep their room
    for (; (status = l.next_header(reader.a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN; ++ordinal) {
        if (progress && ordinal % 256 == 0) progress(ordinal);
        const char* name = utf8Or(l.entry_pathname_utf8(entry), l.entry_pathname(entry));
        if (!name) continue;
        e.name = name;
        e.kind = CdVolumeEntry::Kind::file;
        e.target.clear();
        e.size = 0;
        e.stretch = CdVolumeEntry::noStretch;
        e.ordinal = ordinal;
        const auto type = l.entry_filetype(entry);
        if (type == AE_IFDIR) {
            e.kind = CdVolumeEntry::Kind::directory;
        } else if (const char* link = utf8Or(l.entry_hardlink_utf8(entry), l.entry_hardlink(entry))) {
            // A second record of the bytes of a file already seen.
            e.kind = CdVolumeEntry::Kind::hardlink;
            e.target = link;
        } else if (type == AE_IFLNK) {
            const char* to = utf8Or(l.entry_symlink_utf8(entry), l.entry_symlink(entry));
            if (!to) continue;
            e.kind = CdVolumeEntry::Kind::symlink;
            e.target = to;
        } else if (type == AE_IFREG) {
            e.size = static_cast<std::uint64_t>(std::max<la_int64_t>(l.entry_size(entry), 0));
            // The first piece handed out: when it lies in the block we gave
            // and holds the whole file, the file is that raw stretch. Else
            // (several extents, zisofs, a file across blocks) its bytes come
            // through libarchive when read.
            const void* block = nullptr;
            std::size_t got = 0;
            la_int64_t at = 0;
            std::uint64_t offset = 0;
            const int first = e.size > 0 ? l.data_block(reader.a, &block, &got, &at) : ARCHIVE_OK;
            if (first == ARCHIVE_OK && e.size > 0 && at == 0 && got == e.size && volume.offsetOf(block, offset))
                e.stretch = offset;
            const bool pastEnd = e.stretch != CdVolumeEntry::noStretch ? e.stretch + e.size > size
                                                                        : first != ARCHIVE_OK && volume.atEnd();
            if (pastEnd) {
                problem = "names a file past its end: the image is truncated or damaged";
                return false;
            }
        } else {
            continue;  // devices and pipes are no DOS files
        }
        each(e);
    }
    if (status != ARCHIVE_EOF) {
        if (volume.atEnd()) {
            problem = "names a file past its end: the image is truncated or damaged";
            return false;
        }
        const char* why = l.error_string(reader.a);
        problem = std::string("cannot be read as an ISO 9660 image") + (why ? std::string(": ") + why : "");
        return false;
    }
    return true;
}

CdEntryStream::CdEntryStream(int fd, std::uint64_t size, std::uint32_t ordinal) {
    std::string problem;
    library_ = archiveLibrary(problem);
    failed_ = true;
    if (!library_) return;
    const ArchiveLibrary& l = *library_;
    const Utf8Names utf8;
    volume_ = std::make_unique<CdVolumeBlocks>(l, fd, size);
    archive_ = l.read_new();
    if (!archive_ || l.support_format_iso9660(archive_) != ARCHIVE_OK || !volume_->open(archive_)) return;
    archive_entry* entry = nullptr;
    for (std::uint32_t i = 0;; ++i) {
        const int status = l.next_header(archive_, &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return;
        if (i == ordinal) break;
    }
    failed_ = false;
}

CdEntryStream::~CdEntryStream() {
    if (archive_) library_->read_free(archive_);
}

std::size_t CdEntryStream::read(char* into, std::size_t bytes) {
    std::size_t done = 0;
    while (done < bytes && !failed_ && !ended_) {
        if (blockLeft_ == 0) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t at = 0;
            const int status = library_->data_block(archive_, &block, &size, &at);
            if (status == ARCHIVE_EOF) {
                ended_ = true;
                break;
            }
            if (status != ARCHIVE_OK || at < 0 || static_cast<std::uint64_t>(at) < position_) {
                failed_ = true;
                break;
            }
            block_ = static_cast<const unsigned char*>(block);
            blockLeft_ = size;
            blockAt_ = static_cast<std::uint64_t>(at);
        }
        if (blockAt_ > position_) {
            // A hole between pieces reads as zeros, as libarchive's own
            // extraction writes it.
            const auto zeros = static_cast<std::size_t>(std::min<std::uint64_t>(blockAt_ - position_, bytes - done));
            std::memset(into + done, 0, zeros);
            done += zeros;
            position_ += zeros;
            continue;
        }
        const std::size_t n = std::min(blockLeft_, bytes - done);
        std::memcpy(into + done, block_, n);
        block_ += n;
        blockLeft_ -= n;
        blockAt_ += n;
        done += n;
        position_ += n;
    }
    return done;
}

}  // namespace platform
