#pragma once
// The checksum lists of an image: where they are looked for, each list
// opened for reading, and its lines read one at a time through buffers of a
// fixed size, so that a list of any length costs the same memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rawrite/failure.h"
#include "rawrite/fd.h"
#include "rawrite/image.h"
#include "platform/drives.h"
#include "platform/textfile.h"

namespace rawrite {

// A folder the lists are looked for in.
struct ListPlace {
    // As shown and opened, ending in its separator: "D:\images\" (a DOS
    // path, as the image was given) or "/media/cdrom/" (a host path).
    std::string folder;
    bool dosPath = false;
    // The folder as the start of a name key: a line's path is keyed as
    // inside + "/" + path, and names the image when that is imageKey.
    std::string inside;
};

// The image's folder and every folder above it, nearest first: on a drive
// up to its root (the CD's root), for a host path up to the root of the
// file system it lies on (the CD's mount point).
struct ListFrame {
    std::vector<ListPlace> places;
    std::string imageKey;
    std::string imageName;  // the image's file name as a key ("RESCUE.IMG")
};
ListFrame listFrame(const Image& image);

// The name (a key, upper case) occurs in the text in any case. A line that
// names a file holds the file's name so: the escapes of the sum tools make
// only backslashes and line ends, which no name key holds.
bool containsName(std::string_view text, std::string_view upperName);

// The name key of a line's path in a place.
std::string listedKey(const ListPlace& place, std::string_view path);

class ListFile;

// A place opened for looking for lists in it: where it lies (a CD image, a
// drive's folder, a host folder) is found once for every name looked for.
class ListFolder {
public:
    explicit ListFolder(const ListPlace& place);

    // No value when there is no such list. A list that is there but cannot
    // be read (a directory, no permission) is a failure with the system's
    // reason: it may be the one that names the image.
    Result<std::optional<ListFile>> open(std::string_view name) const;

private:
    const ListPlace& place_;
    bool onImage_ = false;
    std::optional<platform::DosFolder> drive_;  // a folder of a directory drive
};

// A list open for reading, from a host folder or from a CD image.
class ListFile {
public:
    // Up to bytes bytes; 0 at the end.
    Result<std::size_t> read(char* into, std::size_t bytes);
    std::uint64_t size() const { return size_; }
    const std::string& shown() const { return shown_; }

private:
    friend class ListFolder;
    ListFile() = default;
    Failure unreadable(int error) const;
    std::string shown_;
    Fd fd_;                                     // a host file
    std::unique_ptr<platform::DosFile> onCd_;  // or a file of a CD image
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
};

// Longer than any path a system takes with its digest and tag: a longer
// line names no file a tool could open, and is judged only by whether the
// image's name occurs in it.
inline constexpr std::size_t longestListLine = 16 * 1024;

class ListLines {
public:
    struct Line {
        std::string_view text;  // without line end, byte-order mark and trailing blanks
        std::size_t number;     // from 1
        bool overlong;          // text holds only its first longestListLine bytes
        bool mentionsWatched;   // for an overlong line: the watched name occurs in it
    };

    // watched: a name key (upper case) searched for in overlong lines.
    ListLines(ListFile& file, std::string watched);
    // The next line; no value at the end of the list.
    Result<std::optional<Line>> next();
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    void take(const char* from, std::size_t count);
    void watch(std::string_view piece);

    ListFile& file_;
    std::string watched_;
    std::size_t chunkSize_;
    std::unique_ptr<char[]> chunk_;
    std::size_t chunkStart_ = 0, chunkEnd_ = 0;
    std::string line_;  // up to longestListLine bytes of the line
    bool overlong_ = false;
    bool mentions_ = false;
    std::string carry_;  // the end of what an overlong line held so far
    std::size_t number_ = 0;
    std::uint64_t bytesRead_ = 0;
};

}  // namespace rawrite
