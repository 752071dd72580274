#pragma once
// A drive that is an ISO 9660 image file or a CD device, read only. Its
// directory is read once (through libarchive) into a small index of names,
// sizes and where each file's bytes lie on the volume; files are then read
// straight from the volume at those places.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class CdImage {
public:
    struct Entry {
        std::uint64_t offset = 0;  // of the first byte on the volume
        std::uint64_t size = 0;
        bool directory = false;
    };

    // Reads the volume's directory. Never fails: a volume that cannot be
    // read has no entries and says why in problem().
    explicit CdImage(std::string hostPath);

    // The entry of a path below the root (any case, '\' or '/', with or
    // without ";1"); the root itself is a directory. Null when there is none.
    const Entry* find(std::string_view path) const;
    const std::string& hostPath() const { return hostPath_; }
    // Empty when the directory was read; else what is wrong, for a message.
    const std::string& problem() const { return problem_; }
    std::size_t entryCount() const { return entries_.size(); }

private:
    void index(int fd, std::uint64_t size);
    std::string hostPath_;
    std::string problem_;
    std::unordered_map<std::string, Entry> entries_;
};

// The largest volume taken: ISO 9660 sizes are 32-bit.
inline constexpr std::uint64_t largestCdImageBytes = 0xFFFF'FFFFull;

// The image behind a drive root, read once per process and read again only
// when the file changes (size, time or identity). Null when root is no
// regular file or block device (a directory drive).
std::shared_ptr<const CdImage> cdImageAt(const std::string& hostRoot);

// Drops every image read so far (for a caller that rewrites an image in
// place faster than its file's times can tell).
void forgetCdImages();

}  // namespace platform
