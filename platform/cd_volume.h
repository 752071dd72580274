#pragma once
// An ISO 9660 volume as libarchive reads it: its directory in one pass, and
// the bytes of one file as libarchive's own reading gives them (extents
// joined, zisofs inflated). Where a file's bytes are proven to lie whole and
// raw in one stretch of the volume, that stretch is kept, so that reading it
// needs no second pass over the directory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct archive;

namespace platform {

struct ArchiveLibrary;
class CdVolumeBlocks;

struct CdVolumeEntry {
    enum class Kind : std::uint8_t { directory, file, hardlink, symlink };
    static constexpr std::uint64_t noStretch = UINT64_MAX;
    std::string name;    // as libarchive gives it, in UTF-8
    std::string target;  // of a hard or symbolic link
    std::uint64_t size = 0;
    std::uint64_t stretch = noStretch;  // offset of its raw bytes on the volume
    std::uint32_t ordinal = 0;          // its place among the volume's entries
    Kind kind = Kind::file;
};

// Reads the directory of the volume of size bytes open at fd, each entry
// handed to each as it is read. False when it cannot be read, with what is
// wrong in problem. progress is told the number of entries read, every few
// entries.
bool readCdDirectory(int fd, std::uint64_t size, const std::function<void(const CdVolumeEntry&)>& each,
                     std::string& problem, const std::function<void(std::uint64_t)>& progress = {});

// Takes what reading needs from the system (the library, the names'
// character set) before the reader is confined: nothing is opened later.
bool prepareCdReading(std::string& problem);

// The bytes of the entry at ordinal, from its first byte on, in the order
// libarchive hands them out.
class CdEntryStream {
public:
    CdEntryStream(int fd, std::uint64_t size, std::uint32_t ordinal);
    ~CdEntryStream();
    CdEntryStream(const CdEntryStream&) = delete;
    CdEntryStream& operator=(const CdEntryStream&) = delete;

    // Up to bytes from the stream's place; 0 at the end or on an error.
    std::size_t read(char* into, std::size_t bytes);
    std::uint64_t position() const { return position_; }
    bool failed() const { return failed_; }

private:
    std::unique_ptr<CdVolumeBlocks> volume_;
    const ArchiveLibrary* library_ = nullptr;
    archive* archive_ = nullptr;
    const unsigned char* block_ = nullptr;
    std::size_t blockLeft_ = 0;
    std::uint64_t blockAt_ = 0;  // the file offset of block_'s first byte
    std::uint64_t position_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

}  // namespace platform
