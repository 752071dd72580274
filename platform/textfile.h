#pragma once
// DOS files: text-mode line reading, raw reads and delete, on DOS paths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace platform {

class CdFile;

// A file opened for reading. Text mode: CR LF becomes LF, Ctrl-Z ends the
// file. The handle closes itself.
class DosFile {
public:
    enum class Mode { Text, Binary };
    DosFile();
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    ~DosFile();

    // False when the path names no drive, no file, a directory, or the file
    // cannot be read. A file on a CD image is read from the image.
    bool open(std::string_view dosPath, Mode mode = Mode::Text);
    // Opens a host path directly (the kit's own files beside the executable).
    bool openHost(const char* hostPath, Mode mode = Mode::Binary);
    bool isOpen() const { return fd_ >= 0 || cdFile_; }
    void close();

    // fgets in DOS text mode: reads at most size-1 characters, stopping after
    // the LF, which is kept; always terminates the buffer. False at the end
    // of the file (nothing read).
    bool getLine(char* buffer, int size);
    // Raw bytes; returns the count read.
    std::size_t read(void* buffer, std::size_t bytes);
    bool rewind();
    // The offset of the next byte the caller gets, and a move there. After a
    // move the file is read in small pieces that grow, so a short read (one
    // help topic) does not pull in a whole buffer.
    std::uint64_t tell() const;
    bool seek(std::uint64_t offset);
    // The file's size in bytes (0 when closed or unknown).
    std::uint64_t size() const;
    // Bytes taken from the file since it was opened.
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    bool fill();           // false at the end of the file
    std::size_t readAt(char* into, std::size_t bytes, std::uint64_t at);
    // A buffer for a file of that size: no larger than the file needs.
    void makeBuffer(std::uint64_t fileSize);
    int fd_ = -1;
    Mode mode_ = Mode::Text;
    bool ended_ = false;  // Ctrl-Z seen
    // Our own read buffer: lines are cut out of it with memchr, not a call per character.
    std::unique_ptr<char[]> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t start_ = 0;  // next unread byte
    std::size_t end_ = 0;    // end of the bytes read
    std::uint64_t fileOffset_ = 0;  // where the buffer's end lies in the file
    std::uint64_t bytesRead_ = 0;
    std::size_t readAhead_ = 0;     // how much the next fill asks for
    // A file of a CD image, read through the image's reader.
    std::unique_ptr<CdFile> cdFile_;
};

// A regular file stands at the host path (followed through links), as
// openHost would take it; asked without opening it.
bool hostFileIsRegular(const char* hostPath);

// Deletes a host path (the configuration file). A symbolic link is removed
// itself, never followed; a directory is not removed. True when removed.
bool deleteHostFile(const char* hostPath);

}  // namespace platform
