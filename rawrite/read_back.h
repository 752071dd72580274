#pragma once
// Reading a target back for the verify. A device is read from its medium:
// past its cache where it takes such reads (nothing to drop first, and
// nothing read back fills the cache anew), else after its cached blocks
// were dropped. A file is read as the system has it.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "rawrite/read_back_blocks.h"
#include "rawrite/target.h"

namespace rawrite {

// A buffer aligned for reads past the cache, of the largest read.
class ReadBuffer {
public:
    static constexpr std::size_t alignment = 4096;
    static constexpr std::size_t capacity = 1024 * 1024;
    ReadBuffer();
    unsigned char* data() { return bytes_.get(); }

private:
    struct Free {
        void operator()(unsigned char* bytes) const;
    };
    std::unique_ptr<unsigned char[], Free> bytes_;
};

class ReadBack {
public:
    // size: the bytes that were written, which are the ones read back.
    ReadBack(const Target& target, std::uint64_t size);
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;

    bool pastCache() const { return sectorBytes_ != 0; }
    // The size of the next read, with left bytes still to read.
    std::size_t nextSize(std::uint64_t left) const;
    // Reads size bytes at offset into buffer unless the target ends first:
    // the count read, or -1 with errno set.
    ssize_t read(ReadBuffer& buffer, std::size_t size, std::uint64_t offset);

private:
    void throughCache();

    const Target& target_;
    std::uint64_t size_;
    std::size_t sectorBytes_ = 0;  // 0: reads go through the cache
    ReadBackBlocks blocks_;
};

}  // namespace rawrite
