// CD image bytes through the drive layer: the directory read into the index,
// look-ups by DOS name, and every file found read. A file reads exactly its
// size, and every file libarchive's own reading gives is found and reads as
// that reading gives it, byte for byte.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_scratch.h"
#include "platform/archive_library.h"
#include "platform/cd_image.h"
#include "platform/cd_reader.h"
#include "platform/dos_names.h"
#include "platform/drive_files.h"
#include "platform/textfile.h"

namespace {

constexpr const char* names[] = {
    "Q:\\IMAGES\\VERSION", "Q:images/1.00/boot0001.img", "Q:\\DOS\\RAWRITE.EXE;1", "Q:\\EMPTY.", "Q:\\", "Q:\\IMAGES",
};

struct Reading {
    std::map<std::string, std::string> files;  // by name key, each key given once only
    bool complete = false;                     // no link and no two names of one key
};

// libarchive's own reading of the bytes, straight from memory.
Reading libarchiveReading(const std::uint8_t* data, std::size_t size) {
    Reading reading;
    std::string problem;
    const platform::ArchiveLibrary* l = platform::archiveLibrary(problem);
    static void* handle = ::dlopen(platform::archiveLibraryName, RTLD_NOW | RTLD_NOLOAD);
    static auto* openMemory =
        handle ? reinterpret_cast<decltype(&::archive_read_open_memory)>(::dlsym(handle, "archive_read_open_memory"))
               : nullptr;
    fuzzscratch::check(l && openMemory);
    archive* a = l->read_new();
    l->support_format_iso9660(a);
    if (openMemory(a, data, size) != ARCHIVE_OK) {
        l->read_free(a);
        return reading;
    }
    std::map<std::string, int> seen;
    std::set<std::string> folders;
    bool plain = true;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // Read for its headers alone, libarchive follows a folder that holds
    // itself for ever; each entry is a record of 34 bytes at least, so more
    // than that is such a loop, and no reading to compare with.
    for (std::size_t entries = 0; (status = l->next_header(a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN;) {
        if (++entries > size / 34) {
            l->read_free(a);
            return reading;
        }
        const char* name = l->entry_pathname(entry);
        if (!name) continue;
        // Every named file's bytes are read, as the drive reads a piece of
        // each: how far libarchive goes depends on it.
        std::string bytes;
        if (l->entry_filetype(entry) == AE_IFREG) {
            const void* block = nullptr;
            std::size_t got = 0;
            la_int64_t at = 0;
            while (l->data_block(a, &block, &got, &at) == ARCHIVE_OK && at >= 0 &&
                   static_cast<std::uint64_t>(at) <= 4u << 20) {
                bytes.resize(static_cast<std::size_t>(at));
                bytes.append(static_cast<const char*>(block), got);
            }
        }
        // A record whose own name holds a '/' (its path's folder never
        // given, as libarchive gives a folder before what is in it) or a
        // '\' has no DOS name: the drive rightly leaves it out.
        const std::string_view path(name);
        const auto slash = path.rfind('/');
        if (path.find('\\') != path.npos || (slash != path.npos && !folders.contains(std::string(path.substr(0, slash)))))
            continue;
        if (l->entry_filetype(entry) == AE_IFDIR) folders.emplace(path);
        const std::string key = platform::cdNameKey(name);
        if (key.empty()) continue;
        if (++seen[key] > 1 || l->entry_hardlink(entry) || l->entry_filetype(entry) == AE_IFLNK) plain = false;
        if (l->entry_filetype(entry) != AE_IFREG) continue;
        reading.files[key] = std::move(bytes);
    }
    reading.complete = plain && status == ARCHIVE_EOF;
    l->read_free(a);
    return reading;
}

// libarchive reads a volume descriptor's root folder ahead whole, asking
// its recorded size at once whatever the volume's size: a root recorded
// larger than the input asks up to 4 GB. Such inputs are left out; the
// program meets them in its reader process, which fails alone.
bool rootLargerThanInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t sector = 2048;
    for (std::size_t at = 16 * sector; at + sector <= size; at += sector) {
        const std::uint8_t* d = data + at;
        if (std::memcmp(d + 1, "CD001", 5) != 0 || d[0] == 255) break;
        std::uint32_t rootSize = 0;
        for (int i = 3; i >= 0; --i) rootSize = rootSize << 8 | d[166 + i];
        if ((d[0] == 1 || d[0] == 2) && rootSize > size) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (rootLargerThanInput(data, size)) return -1;
    // The reader's serving end in our own thread: its parse and what it
    // reaches are seen, at no cost of a process between.
    static const bool here = (platform::setCdReadersInProcess(true), true);
    (void)here;
    static const fuzzscratch::ScratchDir scratch("tolvane-fuzz-cd");
    const std::string path = scratch.file("cd.iso");
    static const bool mapped = ::setenv("DOS_DRIVE_Q", path.c_str(), 1) == 0;
    fuzzscratch::check(mapped);
    // Written over the last input's bytes in place, its pages kept: cutting
    // the file to nothing first costs them all again.
    static const int image = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    fuzzscratch::check(image >= 0);
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::pwrite(image, data + done, size - done, static_cast<off_t>(done));
        fuzzscratch::check(wrote > 0);
        done += static_cast<std::size_t>(wrote);
    }
    fuzzscratch::check(::ftruncate(image, static_cast<off_t>(size)) == 0);
    // Rewritten faster than the file's times tell: read anew each time, and
    // dropped at the end (the drive's reader process is kept for the next).
    platform::forgetCdImages();
    // The reader here serves each request as it is sent, a file's close
    // too: nothing of this input is held in it after the input.
    const fuzzscratch::AtEnd forget([] { platform::forgetCdImages(); });
    bool askedExists = false;
    std::optional<bool> readable;
    // What each name read, whole, by its key: a second reading of it below
    // would take the same path through the drive again.
    std::map<std::string, std::string> readWhole;
    for (const char* name : names) {
        const auto location = platform::locateDosFile(name);
        if (!location) {
            // Each asking looks again whether the disc was changed, a turn to
            // the reader process: one name not found is asked of twice.
            if (!askedExists) fuzzscratch::check(!platform::dosFileExists(name));
            askedExists = true;
            // A volume that cannot be read has no file at all: one name
            // shows it. (Asked after the first look-up, which reads the
            // index and so asks nothing more when it fails.)
            if (!readable) readable = platform::driveProblem("Q:\\").empty();
            if (!*readable) break;
            continue;
        }
        fuzzscratch::check(location->inImage && location->size);
        platform::DosFile file;
        if (!file.open(name, platform::DosFile::Mode::Binary)) continue;
        fuzzscratch::check(file.size() == *location->size);
        std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*location->size, 4u << 20)) + 1, '\0');
        const std::size_t got = file.read(bytes.data(), bytes.size());
        fuzzscratch::check(got <= *location->size);
        if (got == *location->size) {
            bytes.resize(got);
            readWhole.emplace(platform::cdNameKey(std::string_view(name).substr(2)), std::move(bytes));
        }
    }
    // The drive found the volume whole: each file of libarchive's reading
    // reads the same through it.
    if (platform::driveProblem("Q:\\").empty()) {
        const Reading reading = libarchiveReading(data, size);
        if (!reading.complete) return 0;
        for (const auto& [key, bytes] : reading.files) {
            if (const auto earlier = readWhole.find(key); earlier != readWhole.end()) {
                // Its size is the file's: another is a reading cut short.
                fuzzscratch::check(earlier->second.size() != bytes.size() || earlier->second == bytes);
                continue;
            }
            const std::string dosPath = "Q:\\" + key;
            platform::DosFile file;
            fuzzscratch::check(file.open(dosPath, platform::DosFile::Mode::Binary));
            if (file.size() != bytes.size()) continue;  // a reading cut at a damaged block
            std::string got(bytes.size() + 1, '\0');
            got.resize(file.read(got.data(), got.size()));
            fuzzscratch::check(got == bytes);
        }
    }
    return 0;
}
