/*
 * Decides which host file is executed when a DOS program is started, or that none is. The path
 * becomes a host location, which is then sorted in a fixed order: inside an image, not a regular
 * file, beginning with the DOS signature, lacking execute rights, or runnable as it stands. Where
 * an image, the signature or missing rights rule the file out, the writer's file name still yields
 * the own writer. A runnable file is compared with the own writer to set the flag in the result,
 * and the last comparison of bytes is kept between calls.
 */
#include "platform/program_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <iterator>

#include "platform/drive_files.h"
#include "platform/self_path.h"
#include "platform/textfile.h"

namespace platform {

namespace {

// In order of preference: ownWriterPath takes the first of these that it can execute.
constexpr std::array ownWriterNames{std::string_view("tolvane-rawrite"), std::string_view("rawrite")};
constexpr std::string_view writerFileName = "RAWRITE.EXE";
constexpr std::string_view dosSignature = "MZ";

constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Follows symbolic links and leaves the file's data in st, which means something only when this
// returns true.
bool isRegular(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isExecutable(const std::string& path) {
    struct stat st {};
    return isRegular(path, st) && ::access(path.c_str(), X_OK) == 0;
}

// A DOS executable begins with the letters of its format's signature.
bool beginsAsDosProgram(const std::string& path) {
    DosFile in;
    std::array<char, dosSignature.size()> head{};
    // A file that cannot be opened or holds fewer than two bytes counts as no DOS program.
    if (!in.openHost(path.c_str(), DosFile::Mode::Binary) || in.read(head.data(), head.size()) != head.size())
        return false;
    return std::string_view(head.data(), head.size()) == dosSignature;
}

// Both files must have been found to be size bytes long: bytes beyond size are not looked at, and
// size 0 gives true.
bool sameContents(const std::string& a, const std::string& b, std::uint64_t size) {
    DosFile left, right;
    if (!left.openHost(a.c_str(), DosFile::Mode::Binary) || !right.openHost(b.c_str(), DosFile::Mode::Binary))
        return false;
    std::array<char, 64 * 1024> x{}, y{};
    for (std::uint64_t done = 0; done < size;) {
        // The last block is cut to what remains: 150000 bytes are compared as 65536, 65536 and
        // 18928.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(x.size(), size - done));
        if (left.read(x.data(), want) != want || right.read(y.data(), want) != want) return false;
        if (std::memcmp(x.data(), y.data(), want) != 0) return false;
        done += want;
    }
    return true;
}

// What a file was when its bytes were compared: a changed file is compared again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // The change time moves with every write and, unlike the modification time, cannot be set back
    // by a program.
    timespec changed{};
    explicit FileIdentity(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), changed(st.st_ctim) {}
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The last comparison of a CD's writer with ours: the same pair is asked
// about once for each floppy, and each answer reads both files whole.
struct ComparedPair {
    FileIdentity theirs;
    FileIdentity mine;
    bool same;
};

std::optional<ComparedPair>& lastComparison() {
    static std::optional<ComparedPair> last;
    return last;
}

// The file is our writer: the same file, or a copy of its bytes.
bool isOwnWriter(const std::string& path, const std::string& ownWriter) {
    if (ownWriter.empty()) return false;
    struct stat mine {}, theirs {};
    if (!isRegular(path, theirs) || !isRegular(ownWriter, mine)) return false;
    // Links are followed, so a symbolic or hard link to the own writer is recognised here without
    // reading a byte.
    if (mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino) return true;
    if (mine.st_size != theirs.st_size) return false;
    auto& last = lastComparison();
    // Both identities must match: replacing either file makes the stored answer useless. A stored
    // "different" is reused just like a stored "same".
    if (last && last->theirs == FileIdentity(theirs) && last->mine == FileIdentity(mine)) return last->same;
    const bool same = sameContents(path, ownWriter, static_cast<std::uint64_t>(mine.st_size));
    last = ComparedPair{FileIdentity(theirs), FileIdentity(mine), same};
    return same;
}

std::optional<ProgramChoice> ownWriterInstead(std::string_view dosProgram, const std::string& ownWriter) {
    if (!isWriterName(dosProgram) || ownWriter.empty()) return std::nullopt;
    return ProgramChoice{ownWriter, true};
}

}  // namespace

bool isWriterName(std::string_view dosProgram) {
    // The colon counts as a separator too, so "D:RAWRITE.EXE" and "D:\TOOLS\rawrite.exe" both
    // match.
    const auto slash = dosProgram.find_last_of("\\/:");
    const auto name = slash == std::string_view::npos ? dosProgram : dosProgram.substr(slash + 1);
    if (name.size() != writerFileName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (asciiUpper(name[i]) != writerFileName[i]) return false;
    return true;
}

std::string ownWriterPath() {
    // The directory keeps its trailing slash, so a name can be appended directly; it is empty when
    // the executable's path cannot be read.
    const std::string directory = directoryOf(programPath(nullptr));
    if (directory.empty()) return {};
    for (std::string_view name : ownWriterNames) {
        std::string candidate = directory + std::string(name);
        if (isExecutable(candidate)) return candidate;
    }
    return {};
}

std::optional<ProgramChoice> chooseProgramWith(std::string_view dosProgram, const std::string& ownWriter) {
    const auto location = locateDosFile(dosProgram);
    if (!location) return std::nullopt;
    // Nothing inside an image can be executed.
    if (location->inImage) return ownWriterInstead(dosProgram, ownWriter);
    const std::string* host = &location->hostPath;
    struct stat st {};
    if (!isRegular(*host, st)) return std::nullopt;
    // A DOS program cannot run here; only the writer has a stand-in.
    if (beginsAsDosProgram(*host)) return ownWriterInstead(dosProgram, ownWriter);
    // Comes after the signature test, because a DOS program may well carry execute rights on its
    // mount and must still not be chosen.
    if (::access(host->c_str(), X_OK) != 0) return ownWriterInstead(dosProgram, ownWriter);
    // The path stays that of the file found, even when its bytes are those of the own writer; only
    // the flag tells the caller so.
    return ProgramChoice{*host, isOwnWriter(*host, ownWriter)};
}

std::optional<ProgramChoice> chooseProgram(std::string_view dosProgram) {
    return chooseProgramWith(dosProgram, ownWriterPath());
}

}  // namespace platform
