#include "rawrite/write_verify.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "rawrite/progress.h"
#include "rawrite/read_back.h"
#include "rawrite/sync_cadence.h"

namespace rawrite {
namespace {

// Large blocks keep the system calls few; a device is written in blocks no
// larger than its cadence allows (sync_cadence.h).
constexpr std::size_t writeBlockBytes = 256 * 1024;

using Clock = std::chrono::steady_clock;

// Writes size bytes at offset; put counts every byte that went out, also
// when it fails part way (errno set then).
bool writeFully(int fd, const unsigned char* buffer, std::size_t size, std::uint64_t offset,
                std::uint64_t& put) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
        put += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The image's bytes were read whole before anything was written: every
// block is a stretch of that one buffer, written and compared in place.
std::optional<Failure> imageBlock(const Image& image, std::size_t size, std::uint64_t offset,
                                  const unsigned char*& block) {
    if (offset > image.bytes.size() || size > image.bytes.size() - offset) {
        return makeFailure(ExitCode::imageUnreadable, "cannot read image " + image.label,
                           "it became shorter while being written");
    }
    block = image.bytes.data() + offset;
    return std::nullopt;
}

// Test hook, deliberately left out of -h: RAWRITE_TEST_CORRUPT_READBACK=N
// flips the byte at offset N of what is read back, so the tests can see a
// verify failure reported without a faulty drive.
std::optional<std::uint64_t> corruptReadBackOffset() {
    const char* value = std::getenv("RAWRITE_TEST_CORRUPT_READBACK");
    if (value == nullptr) return std::nullopt;
    const std::string_view text{value};
    std::uint64_t offset = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return offset;
}

// The device written through its block cache. A stretch is sent on to the
// device and then waited for, which is what the cadence measures: the
// device's own write cache is flushed once, by the fsync at the end. A full
// flush here would also commit what lies below a loop device, each time, at
// the cost of the whole of a fast write.
class DeviceMedium : public Medium {
public:
    DeviceMedium(int fd, const Image& image, std::uint64_t& written) : fd_(fd), image_(image), written_(written) {}

    bool put(std::uint64_t offset, std::uint64_t size) override {
        return writeFully(fd_, image_.bytes.data() + offset, static_cast<std::size_t>(size), offset, written_);
    }
    bool sendOn(std::uint64_t offset, std::uint64_t size) override {
        if (rangeCall(offset, size, SYNC_FILE_RANGE_WRITE)) return true;
        return errno == ENOSYS || errno == EINVAL;  // the wait below does it all
    }
    bool waitOn(std::uint64_t offset, std::uint64_t size) override {
        constexpr unsigned int whole =
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
        if (rangeCall(offset, size, whole)) return true;
        if (errno != ENOSYS && errno != EINVAL) return false;
        return ::fdatasync(fd_) == 0;  // a system without it
    }
    double now() override { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

private:
    bool rangeCall(std::uint64_t offset, std::uint64_t size, unsigned int flags) const {
        return ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), flags) == 0;
    }

    int fd_;
    const Image& image_;
    std::uint64_t& written_;
};

std::string offsetText(std::uint64_t offset) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(offset));
    return std::to_string(offset) + " (" + hex + ")";
}

}  // namespace

std::optional<Failure> writeImage(const Image& image, const Target& target, std::uint64_t& written) {
    written = 0;
    const std::string what = "cannot write " + target.label;
    const int fd = target.fd.get();
    if (image.size > image.bytes.size()) {
        return makeFailure(ExitCode::imageUnreadable, "cannot read image " + image.label,
                           "it became shorter while being written");
    }
    Progress progress("Writing", image.size);
    // 100% only once the drive's own cache is emptied too (the fsync below).
    const auto shown = [&](std::uint64_t done) { progress.update(std::min(done, image.size - 1)); };
    if (target.kind == TargetKind::blockDevice) {
        DeviceMedium device(fd, image, written);
        if (!writeAtMediumPace(device, image.size, writeBlockBytes, shown))
            return systemFailure(ExitCode::writeFailed, what, errno);
    } else {
        for (std::uint64_t offset = 0; offset < image.size;) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(writeBlockBytes, image.size - offset));
            if (!writeFully(fd, image.bytes.data() + offset, size, offset, written)) {
                return systemFailure(ExitCode::writeFailed, what, errno);
            }
            offset += size;
            shown(offset);
        }
    }
    // A file target is cut to the image only now: overwriting its blocks in
    // place costs less than freeing them all first and allocating anew.
    if (target.kind == TargetKind::regularFile && ::ftruncate(fd, static_cast<off_t>(image.size)) != 0) {
        return systemFailure(ExitCode::writeFailed, what, errno);
    }
    if (::fsync(fd) != 0) return systemFailure(ExitCode::writeFailed, "cannot flush " + target.label, errno);
    progress.update(image.size);
    return std::nullopt;
}

Result<std::optional<Difference>> compareWithImage(const Image& image, const Target& target,
                                                   std::string_view phase) {
    const auto corruptAt = corruptReadBackOffset();
    ReadBack readBack(target, image.size);
    ReadBuffer actual;
    Progress progress(phase, image.size);
    for (std::uint64_t offset = 0; offset < image.size;) {
        const std::size_t size = readBack.nextSize(image.size - offset);
        const unsigned char* expected = nullptr;
        if (auto failure = imageBlock(image, size, offset, expected)) return *failure;
        const ssize_t got = readBack.read(actual, size, offset);
        if (got < 0) return systemFailure(ExitCode::readBackFailed, "cannot read back " + target.label, errno);
        if (static_cast<std::size_t>(got) != size) {
            return std::optional<Difference>{Difference{offset + static_cast<std::uint64_t>(got), true}};
        }
        if (corruptAt && *corruptAt >= offset && *corruptAt < offset + size) {
            actual.data()[*corruptAt - offset] ^= 0xFF;
        }
        // memcmp is the fast test; the byte-wise search runs only to name a difference.
        if (std::memcmp(expected, actual.data(), size) != 0) {
            const unsigned char* mismatch = std::mismatch(expected, expected + size, actual.data()).first;
            return std::optional<Difference>{
                Difference{offset + static_cast<std::uint64_t>(mismatch - expected), false}};
        }
        offset += size;
        progress.update(offset);
    }
    return std::optional<Difference>{};
}

std::string differenceText(const Difference& difference) {
    if (difference.ends) return "it ends at byte " + std::to_string(difference.at);
    return "first difference at byte " + offsetText(difference.at);
}

std::optional<Failure> verifyImage(const Image& image, const Target& target) {
    auto compared = compareWithImage(image, target, "Verifying");
    if (!compared) return compared.failure();
    const auto& difference = compared.value();
    if (!difference) return std::nullopt;
    if (difference->ends) {
        return makeFailure(ExitCode::readBackFailed, "cannot read back " + target.label, differenceText(*difference));
    }
    return makeFailure(ExitCode::verifyMismatch, "verify failed on " + target.label, differenceText(*difference));
}

}  // namespace rawrite
