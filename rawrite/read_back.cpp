#include "rawrite/read_back.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string_view>

namespace rawrite {
namespace {

static_assert(ReadBackBlocks::mostBytes <= ReadBuffer::capacity);
static_assert(ReadBuffer::capacity % ReadBuffer::alignment == 0);

// A file target is read in large blocks, which keep the system calls few; a
// device through its cache in smaller ones, so that the verify's progress
// moves on a slow medium.
constexpr std::size_t fileBlockBytes = 256 * 1024;
constexpr std::size_t cachedDeviceBlockBytes = 64 * 1024;

using Clock = std::chrono::steady_clock;

// Reads exactly size bytes at offset unless the file ends first; returns the
// count read, or -1 with errno set.
ssize_t readFully(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Test hook, deliberately left out of -h: RAWRITE_TEST_THROUGH_CACHE=1
// reads a device back as one that refuses reads past its cache is read, so
// the tests reach that way on a loop device too.
bool throughCacheWanted() {
    const char* value = std::getenv("RAWRITE_TEST_THROUGH_CACHE");
    return value != nullptr && std::string_view{value} == "1";
}

// The sector size that reads past the cache must keep to, once the target
// was switched to them; 0 where it refuses them.
std::size_t switchPastCache(int fd) {
    int sector = 0;
    if (::ioctl(fd, BLKSSZGET, &sector) != 0 || sector <= 0) return 0;
    if (static_cast<std::size_t>(sector) > ReadBuffer::alignment) return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0) return 0;
    return static_cast<std::size_t>(sector);
}

}  // namespace

ReadBuffer::ReadBuffer()
    : bytes_(static_cast<unsigned char*>(std::aligned_alloc(alignment, capacity))) {
    if (!bytes_) throw std::bad_alloc();
}

void ReadBuffer::Free::operator()(unsigned char* bytes) const { std::free(bytes); }

ReadBack::ReadBack(const Target& target, std::uint64_t size) : target_(target), size_(size) {
    if (target.kind != TargetKind::blockDevice) return;
    if (!throughCacheWanted()) sectorBytes_ = switchPastCache(target.fd.get());
    if (!pastCache()) throughCache();
}

// After the flush the written blocks sit clean in the cache; drop them so
// the read-back comes from the medium and not from our own memory.
void ReadBack::throughCache() {
    const int fd = target_.fd.get();
    if (pastCache()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
        sectorBytes_ = 0;
    }
    ::posix_fadvise(fd, 0, static_cast<off_t>(size_), POSIX_FADV_DONTNEED);
    ::ioctl(fd, BLKFLSBUF, 0);  // needs privilege; the advice above is the fallback
}

std::size_t ReadBack::nextSize(std::uint64_t left) const {
    const std::uint64_t block = pastCache()                                 ? blocks_.next()
                                : target_.kind == TargetKind::blockDevice ? cachedDeviceBlockBytes
                                                                          : fileBlockBytes;
    return static_cast<std::size_t>(std::min(block, left));
}

ssize_t ReadBack::read(ReadBuffer& buffer, std::size_t size, std::uint64_t offset) {
    if (!pastCache()) return readFully(target_.fd.get(), buffer.data(), size, offset);
    // Whole sectors only; the device holds the image, so these are there.
    const std::size_t whole = (size + sectorBytes_ - 1) / sectorBytes_ * sectorBytes_;
    const auto started = Clock::now();
    const ssize_t got = readFully(target_.fd.get(), buffer.data(), whole, offset);
    if (got < 0 && errno == EINVAL) {
        // Switched, yet refusing the reads themselves: through the cache after all.
        throughCache();
        return readFully(target_.fd.get(), buffer.data(), size, offset);
    }
    if (got > 0) {
        blocks_.read(static_cast<std::uint64_t>(got),
                     std::chrono::duration<double>(Clock::now() - started).count());
    }
    return got < 0 ? got : std::min(got, static_cast<ssize_t>(size));
}

}  // namespace rawrite
