#pragma once
// What the fuzz targets share: a check that stops the run where a promise is
// broken, a private scratch folder per fuzzing process (removed with all in
// it when the process ends), and the input written as a file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzzscratch {

// A trap rather than an abort: libFuzzer reports it as a crash at the check.
inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

// Runs a clean-up when the input's run leaves, by any return: what the run
// cached is dropped before the next input, and libFuzzer sees as many frees
// as allocations (more allocations make it run the input a second time to
// look for a leak).
template <typename Action>
class AtEnd {
public:
    explicit AtEnd(Action action) : action_(action) {}
    ~AtEnd() { action_(); }
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;

private:
    Action action_;
};

// The input's bytes as the whole of the file at path: written over the file
// of the run before, which costs less than making a new one each time, and
// straight to the file (a stream's buffer is one more allocation per run).
// Cut to the input's size after the write rather than emptied before it, so
// the pages the file already has are written over, not given back and taken
// anew.
inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    check(fd >= 0);
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        check(wrote > 0);
        done += static_cast<std::size_t>(wrote);
    }
    check(::ftruncate(fd, static_cast<off_t>(size)) == 0);
    ::close(fd);
}

// Where the scratch folders go: TMPDIR when set, else the machine's memory
// file system when it has one (an input is written for every run, and a
// disk file system makes that the slowest part of it), else /tmp.
inline std::string scratchBase() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
    if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return "/tmp";
}

// A fresh folder below scratchBase(), and optionally the DOS drives given
// mapped to it for the process's lifetime.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix = "tolvane-fuzz", std::initializer_list<char> drives = {}) {
        path_ = scratchBase() + "/" + std::string(prefix) + "-XXXXXX";
        if (!::mkdtemp(path_.data())) std::abort();
        for (const char letter : drives) ::setenv((std::string("DOS_DRIVE_") + letter).c_str(), path_.c_str(), 1);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // A symbolic link in the folder; true when made.
    bool link(const char* target, std::string_view name) const {
        return ::symlink(target, file(name).c_str()) == 0;
    }

    const std::string& path() const { return path_; }
    std::string file(std::string_view relative) const { return path_ + "/" + std::string(relative); }

private:
    std::string path_;
};

// The working folder for the time of one input's run: a program under test
// that looks for a file without a folder (a tool by its name) looks in a
// folder of the fuzzer's own, never in the one it was started from, whose
// files (a program of that name, or many entries to list) would change
// what an input does and how fast. Made once; the folder it was started in
// is put back after every run, before libFuzzer writes its files.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
        : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
          started_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        check(folder_ >= 0 && started_ >= 0);
    }
    ~WorkingFolder() {
        ::close(folder_);
        ::close(started_);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // In the folder until the returned guard goes.
    [[nodiscard]] auto during() const {
        check(::fchdir(folder_) == 0);
        return AtEnd([fd = started_] { check(::fchdir(fd) == 0); });
    }

private:
    int folder_;
    int started_;
};

}  // namespace fuzzscratch
