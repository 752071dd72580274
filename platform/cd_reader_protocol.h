#pragma once
// What the program (or the writer) and its CD image reader say over their
// socket pair. Every message is a header, then length bytes of payload;
// numbers are in the host's byte order (both ends are one program).
//
// Requests, each answered before the next is sent:
//   index       + the image's descriptor    -> progress and entries..., indexed | bytes, failed
//   descriptor  + the image's descriptor    -> bytes (2048 bytes at 32 KiB) | failed
//   open        + the image's descriptor, OpenFile   -> (no answer: the
//               program names the file's id; a read of a file that could
//               not be opened is failed)
//   read        ReadFile                    -> progress..., bytes | failed
//   close       u32 file id                 -> (no answer)
//   abort, forbidden (test builds only): the reader aborts, or makes a call
//   outside its filter.
// The descriptor comes as SCM_RIGHTS beside the header; the reader closes it
// when the request is done (open: when the file is closed), so it never
// holds a device across a disc change.
//
// Answers:
//   progress    u64 entries or bytes done so far; sent at least every
//               progressEvery entries and every read block.
//   entries     some entries of the index as they are read (so that the
//               program builds its index while the reader reads on), per
//               entry: u8 kind, u32 ordinal, u64 size, u64 stretch, u32 name
//               length, name, u32 target length, target.
//   indexed     the end of the index: u64 volume size, u8 1 and the volume
//               descriptor's 2048 bytes (or u8 0 when it cannot be read),
//               then the last entries as in entries.
//   bytes       the bytes; before an index's failed, the volume
//               descriptor's 2048 bytes (none when it cannot be read).
//   opened      (test builds only) the abort or forbidden request taken.
//   failed      a text for the user.
#include <cstdint>

namespace platform::cdreader {

enum class Kind : std::uint32_t {
    index = 1,
    descriptor,
    open,
    read,
    close,
    abort,
    forbidden,
    progress = 100,
    entries,
    indexed,
    bytes,
    opened,
    failed,
};

struct Header {
    Kind kind;
    std::uint32_t length;
};

struct OpenFile {
    std::uint64_t volumeSize;
    std::uint64_t size;
    std::uint64_t stretch;
    std::uint32_t ordinal;
    std::uint32_t id = 0;  // given by the program, unique in its reader
};

struct ReadFile {
    std::uint64_t at;
    std::uint32_t id;
    std::uint32_t length;
};

// The largest read asked in one request, and so the largest bytes answer
// but an index's.
inline constexpr std::uint32_t largestRead = 256 * 1024;
inline constexpr std::uint32_t progressEvery = 256;
// The largest payload taken at all: an index of a full CD's names.
inline constexpr std::uint32_t largestMessage = 512u << 20;

}  // namespace platform::cdreader
