#pragma once
// A drive that is an ISO 9660 image file or a CD device, read only. Its
// directory is read once (by the drive's reader process, through
// libarchive) into a small index of names and sizes; a file's bytes are read
// as libarchive gives them, straight from the volume where they are proven
// to lie there whole and raw. This process only opens the image and hands
// it to the reader: it never reads a byte of it itself.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class CdReader;

// One file of an image, open in the image's reader for reading at any offset.
class CdFile {
public:
    CdFile(std::shared_ptr<CdReader> reader, std::uint32_t id, std::uint64_t generation, std::uint64_t size);
    ~CdFile();
    CdFile(const CdFile&) = delete;
    CdFile& operator=(const CdFile&) = delete;

    std::uint64_t size() const { return size_; }
    // Up to bytes from at; 0 at the end or when the volume cannot be read.
    std::size_t readAt(std::uint64_t at, char* into, std::size_t bytes);

private:
    std::shared_ptr<CdReader> reader_;
    std::uint32_t id_;
    std::uint64_t generation_;
    std::uint64_t size_;
};

class CdImage {
public:
    static constexpr std::uint64_t noStretch = UINT64_MAX;
    struct Entry {
        std::uint64_t size = 0;
        std::uint64_t stretch = noStretch;  // where its raw bytes lie, when proven
        std::uint32_t ordinal = 0;          // its place in libarchive's reading
        bool directory = false;
    };

    // Reads the volume's directory. Never fails: a volume that cannot be
    // read has no entries and says why in problem().
    explicit CdImage(std::string hostPath);

    // The entry of a path below the root (any case, '\' or '/', with or
    // without ";1"), symbolic links inside the volume followed; the root
    // itself is a directory. Null when there is none.
    const Entry* find(std::string_view path) const;
    // A file found, open for reading; null when the image cannot be opened.
    std::unique_ptr<CdFile> open(const Entry& entry) const;
    const std::string& hostPath() const { return hostPath_; }
    // Empty when the directory was read; else what is wrong, for a message.
    const std::string& problem() const { return problem_; }
    std::size_t entryCount() const { return entries_.size(); }
    // What tells this disc from another (see recheckCdImages).
    const std::string& volumeKey() const { return volumeKey_; }

private:
    void index(int fd, std::uint64_t size);
    const Entry* findKey(const std::string& key, int hops) const;
    std::string hostPath_;
    std::string problem_;
    std::shared_ptr<CdReader> reader_;
    std::uint64_t volumeSize_ = 0;
    std::string volumeKey_ = "unreadable";
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::string> links_;  // key -> its target as written
};
// The largest volume taken: ISO 9660 sizes are 32-bit.
inline constexpr std::uint64_t largestCdImageBytes = 0xFFFF'FFFFull;

// The image behind a drive root, read once per process and read again only
// when the file changes (size, time or identity). Null when root is no
// regular file or block device (a directory drive). readNow, when given, is
// set when the image was read in this call.
std::shared_ptr<const CdImage> cdImageAt(const std::string& hostRoot, bool* readNow = nullptr);

// Looks again at every image read so far: one whose volume descriptor
// (volume id, creation time, size) is no longer the one indexed, a disc
// changed in its drive, is read again at its next use.
void recheckCdImages();

// The same for the image behind one drive root, after a look-up on it
// failed: the image read again when its disc changed, else null.
std::shared_ptr<const CdImage> changedCdImageAt(const std::string& hostRoot);

// Drops every image read so far (for a caller that rewrites an image in
// place faster than its file's times can tell).
void forgetCdImages();

}  // namespace platform
