/*
 * Reads a file in order or from a chosen offset, out of a host descriptor or a CD image, with one
 * buffer for both. An open picks the source and sizes the buffer; getLine then cuts lines out of
 * it and calls fill when it runs dry, and fill gets its bytes through readAt, which turns to
 * whichever source is open. read empties that same buffer before it fetches straight into the
 * caller's memory, so line and raw reads can be mixed. fileOffset_ marks the buffer's end, not the
 * caller's position, so code that moves it must also drop or use up the buffered bytes.
 */
#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/cd_image.h"
#include "platform/drive_files.h"

namespace platform {

namespace {

constexpr char ctrlZ = '\x1A';
// Index files run to a million lines: read them in big gulps.
constexpr std::size_t readBufferSize = 64 * 1024;
// The first piece read after a seek; each further piece doubles.
constexpr std::size_t firstPieceAfterSeek = 512;

// Opens without blocking (a FIFO would wait for a writer forever) and takes
// only regular files: directories, devices and pipes are no DOS files.
int openRegularFile(const char* path, std::uint64_t& size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    // Judged on the open descriptor, not on the path, so the file checked is the file read even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// The first byte in [from, to) that ends or interrupts a line in this mode.
const char* firstStop(const char* from, const char* to, DosFile::Mode mode) {
    // The LF is looked for first, so the CR and Ctrl-Z searches need not run past it. In text mode
    // "ab\rcd\n" has its LF at 5, then its CR at 2, and Ctrl-Z is sought in "ab" only: the stop is
    // at 2. With no hit the result is the end of the range.
    const auto length = static_cast<std::size_t>(to - from);
    const char* stop = static_cast<const char*>(std::memchr(from, '\n', length));
    if (mode == DosFile::Mode::Binary) return stop ? stop : to;
    const char* end = stop ? stop : to;
    for (char special : {'\r', ctrlZ}) {
        if (const void* hit = std::memchr(from, special, static_cast<std::size_t>(end - from)))
            end = static_cast<const char*>(hit);
    }
    return end;
}

}  // namespace

DosFile::DosFile() = default;

// The source ends up closed: with fd_ at -1 its destructor closes nothing, and with bufferSize_ at
// 0 it makes a new buffer if it is opened again.
DosFile::DosFile(DosFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      mode_(other.mode_),
      ended_(std::exchange(other.ended_, false)),
      buffer_(std::move(other.buffer_)),
      bufferSize_(std::exchange(other.bufferSize_, 0)),
      start_(std::exchange(other.start_, 0)),
      end_(std::exchange(other.end_, 0)),
      fileOffset_(std::exchange(other.fileOffset_, 0)),
      bytesRead_(std::exchange(other.bytesRead_, 0)),
      readAhead_(std::exchange(other.readAhead_, 0)),
      cdFile_(std::move(other.cdFile_)) {}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        // Releases the file held so far; without the self-check above, this would close the very
        // file being moved.
        close();
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        ended_ = std::exchange(other.ended_, false);
        buffer_ = std::move(other.buffer_);
        bufferSize_ = std::exchange(other.bufferSize_, 0);
        start_ = std::exchange(other.start_, 0);
        end_ = std::exchange(other.end_, 0);
        fileOffset_ = std::exchange(other.fileOffset_, 0);
        bytesRead_ = std::exchange(other.bytesRead_, 0);
        readAhead_ = std::exchange(other.readAhead_, 0);
        cdFile_ = std::move(other.cdFile_);
    }
    return *this;
}

DosFile::~DosFile() { close(); }

bool DosFile::open(std::string_view dosPath, Mode mode) {
    if (onImageDrive(dosPath)) {
        // Looked up once, by the open itself.
        close();
        cdFile_ = openCdFile(dosPath);
        mode_ = mode;
        readAhead_ = readBufferSize;
        if (cdFile_) makeBuffer(cdFile_->size());
        return cdFile_ != nullptr;
    }
    const auto location = locateDosFile(dosPath);
    if (!location) {
        close();
        return false;
    }
    return openHost(location->hostPath.c_str(), mode);
}

bool DosFile::openHost(const char* hostPath, Mode mode) {
    close();
    if (!hostPath) return false;
    std::uint64_t fileSize = 0;
    fd_ = openRegularFile(hostPath, fileSize);
    mode_ = mode;
    readAhead_ = readBufferSize;
    if (fd_ >= 0) makeBuffer(fileSize);
    return fd_ >= 0;
}

// A file of 100 bytes gets a buffer of 512, one of 10,000 bytes gets 10,000, and one of a megabyte
// gets 65,536.
void DosFile::makeBuffer(std::uint64_t fileSize) {
    // A small file gets a small buffer; one that grows while it is read is
    // read in more pieces, each the buffer's size.
    const auto wanted = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(fileSize, firstPieceAfterSeek, readBufferSize));
    // close keeps the buffer, so an object opened again reuses it when it is large enough.
    if (buffer_ && bufferSize_ >= wanted) return;
    buffer_ = std::make_unique_for_overwrite<char[]>(wanted);
    bufferSize_ = wanted;
}

void DosFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ended_ = false;
    start_ = end_ = 0;
    fileOffset_ = bytesRead_ = 0;
    cdFile_.reset();
}

std::uint64_t DosFile::size() const {
    if (cdFile_) return cdFile_->size();
    if (fd_ < 0) return 0;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// For a host file, the end and a read error both give 0. pread leaves the descriptor's own
// position alone, so fileOffset_ is the only position to keep right.
std::size_t DosFile::readAt(char* into, std::size_t bytes, std::uint64_t at) {
    if (cdFile_) return cdFile_->readAt(at, into, bytes);
    if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    for (;;) {
        const ssize_t got = ::pread(fd_, into, bytes, static_cast<off_t>(at));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return 0;
    }
}

// Overwrites the buffer from its start, so call it only when start_ equals end_, or unread bytes
// are lost. When nothing comes, both are 0 and fileOffset_ is unchanged, so tell stays right.
bool DosFile::fill() {
    if (!isOpen()) return false;
    start_ = 0;
    end_ = readAt(buffer_.get(), std::min(readAhead_, bufferSize_), fileOffset_);
    fileOffset_ += end_;
    bytesRead_ += end_;
    // After a seek the requests grow from 512 to 1,024, 2,048 and so on up to 65,536, each cut to
    // the buffer's size above.
    readAhead_ = std::min(readAhead_ * 2, readBufferSize);
    return end_ > 0;
}

bool DosFile::getLine(char* line, int size) {
    if (!line || size <= 0) return false;
    // One place is kept for the terminator; with size 1 nothing is read and the result is false.
    const auto limit = static_cast<std::size_t>(size - 1);
    std::size_t count = 0;
    while (count < limit && !ended_) {
        if (start_ == end_ && !fill()) break;
        const char* from = buffer_.get() + start_;
        const char* to = from + std::min(end_ - start_, limit - count);
        const char* stop = firstStop(from, to, mode_);
        const auto plain = static_cast<std::size_t>(stop - from);
        std::memcpy(line + count, from, plain);
        count += plain;
        start_ += plain;
        if (stop == to) continue;  // the piece is full, or more is to be read
        // Copied out now, as the fill below may overwrite the byte that stop points at.
        const char c = *stop;
        ++start_;
        if (c == ctrlZ) {
            // Stays set until a seek, a rewind, a close or a new open. Text before the Ctrl-Z is
            // still returned, and the next call gives false.
            ended_ = true;
        } else if (c == '\n') {
            line[count++] = '\n';
            break;
        } else {
            // CR: with the LF after it, one line end; alone, an ordinary character.
            if (start_ == end_) fill();
            // The LF may be the first byte of the next buffer, hence the fill. At the end of the
            // file the buffer is empty and the CR is kept. A pair takes one place: with size 4,
            // "ab\r\n" fits whole as "ab\n".
            if (start_ < end_ && buffer_[start_] == '\n') {
                ++start_;
                line[count++] = '\n';
                break;
            }
            line[count++] = '\r';
        }
    }
    line[count] = '\0';
    // An empty line still counts, as its LF was stored.
    return count > 0;
}

std::size_t DosFile::read(void* into, std::size_t bytes) {
    if (!isOpen() || !into) return 0;
    auto* out = static_cast<char*>(into);
    // What the line reader has buffered comes first.
    const std::size_t buffered = std::min(bytes, end_ - start_);
    std::memcpy(out, buffer_.get() + start_, buffered);
    start_ += buffered;
    std::size_t done = buffered;
    while (done < bytes) {
        // Reached only once the buffer is used up, so fileOffset_ is the caller's position here
        // and large reads need no second copy.
        const std::size_t got = readAt(out + done, bytes - done, fileOffset_);
        if (got == 0) break;
        fileOffset_ += got;
        bytesRead_ += got;
        done += got;
    }
    return done;
}

bool DosFile::rewind() {
    if (!isOpen()) return false;
    ended_ = false;
    start_ = end_ = 0;
    fileOffset_ = 0;
    return true;
}

// With 65,536 bytes read and 100 of them handed out, this is 65,536 - 65,436 = 100.
std::uint64_t DosFile::tell() const { return fileOffset_ - (end_ - start_); }

// An offset past the end is accepted; the next read then finds nothing.
bool DosFile::seek(std::uint64_t offset) {
    if (!isOpen() || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    ended_ = false;
    start_ = end_ = 0;
    fileOffset_ = offset;
    readAhead_ = firstPieceAfterSeek;
    return true;
}

bool hostFileIsRegular(const char* hostPath) {
    struct stat st {};
    return hostPath != nullptr && ::stat(hostPath, &st) == 0 && S_ISREG(st.st_mode);
}

bool deleteHostFile(const char* hostPath) {
    if (!hostPath) return false;
    struct stat st {};
    // lstat: a link is judged, and removed, as itself.
    if (::lstat(hostPath, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(hostPath) == 0;
}

}  // namespace platform
