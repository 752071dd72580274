#include "rawrite/folder_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <charconv>
#include <memory>

#include "rawrite/floppy.h"

namespace rawrite {
namespace {

constexpr int maxTemporaryTries = 100;

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Refuses what is at the file's name now when it is not an old image to
// replace. Nothing there is fine; old tells what is.
std::optional<Failure> checkOldFile(const Target& target, const std::string& path, const Image& image,
                                    std::optional<struct stat>& old) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        return systemFailure(ExitCode::targetUnavailable, "cannot open " + target.label, errno);
    }
    const std::string refusing = "refusing to write " + target.label;
    if (S_ISLNK(st.st_mode)) return makeFailure(ExitCode::targetUnavailable, refusing, "it is a symbolic link");
    if (S_ISDIR(st.st_mode)) return makeFailure(ExitCode::targetUnavailable, refusing, "it is a directory");
    if (!S_ISREG(st.st_mode)) return makeFailure(ExitCode::targetUnavailable, refusing, "it is not a regular file");
    if (st.st_dev == image.device && st.st_ino == image.inode) {
        return makeFailure(ExitCode::targetUnavailable, refusing, "it is the image file itself");
    }
    old = st;
    return std::nullopt;
}

// The writer's number in a temporary file's name ".NAME.PID.N.tmp"; none
// for any other name.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    const auto countDot = name.rfind('.');
    if (countDot == std::string_view::npos || countDot + 1 == name.size()) return std::nullopt;
    if (name.find_first_not_of("0123456789", countDot + 1) != std::string_view::npos) return std::nullopt;
    name = name.substr(0, countDot);
    const auto pidDot = name.rfind('.');
    // A name of its own before the number: "." alone is none.
    if (pidDot == std::string_view::npos || pidDot < 2) return std::nullopt;
    const std::string_view digits = name.substr(pidDot + 1);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

bool running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

// Makes the temporary file beside the final one, on the same file system
// so the rename cannot fail for that; hidden, so an emulator's file list
// does not show it. The lock tells a later writer that this one still runs,
// also where its number means another process (another pid namespace).
Result<Target> makeTemporary(Target target, const std::string& folder, std::string_view name) {
    removeStaleTemporaries(folder);
    const std::string stem = joined(folder, "." + std::string(name) + "." + std::to_string(::getpid()));
    for (int attempt = 0; attempt < maxTemporaryTries; ++attempt) {
        std::string path = stem + "." + std::to_string(attempt) + ".tmp";
        target.fd = Fd{::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
        if (target.fd) {
            ::flock(target.fd.get(), LOCK_EX | LOCK_NB);
            target.created = true;
            target.hostPath = std::move(path);
            return target;
        }
        if (errno != EEXIST) break;
    }
    return systemFailure(ExitCode::targetUnavailable, "cannot write into " + folder + " for " + target.label,
                         errno);
}

void syncFolder(const std::string& folder) {
    const Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir) ::fsync(dir.get());
}

}  // namespace

std::string folderFileName(std::string_view imageName) {
    const auto slash = imageName.find_last_of("\\/");
    std::string name{slash == std::string_view::npos ? imageName : imageName.substr(slash + 1)};
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

void removeStaleTemporaries(const std::string& folder) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const auto owner = temporaryOwner(entry->d_name);
        if (!owner || running(*owner)) continue;
        const int at = ::dirfd(dir.get());
        const Fd file{::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        if (!file || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Only the regular file just locked: not one put in its place since.
        struct stat locked {}, there {};
        if (::fstat(file.get(), &locked) != 0 || !S_ISREG(locked.st_mode)) continue;
        if (::fstatat(at, entry->d_name, &there, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (locked.st_dev == there.st_dev && locked.st_ino == there.st_ino) ::unlinkat(at, entry->d_name, 0);
    }
}

Result<Target> openReplacement(Target target, const std::string& finalPath, const struct stat* old) {
    target.kind = TargetKind::regularFile;
    target.finalPath = finalPath;
    target.replacing = old != nullptr;
    auto made = makeTemporary(std::move(target), folderOf(finalPath), nameOf(finalPath));
    if (!made || old == nullptr) return made;
    // The new file takes the old one's place with its owner and mode; the
    // owner only where we may give it (as root), the mode after it, as a
    // change of owner clears the set-id bits.
    const int fd = made.value().fd.get();
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Not ours to give: the file stays ours, as any file we make.
    }
    if (::fchmod(fd, old->st_mode & 07777) != 0) {
        const int error = errno;
        ::unlink(made.value().hostPath.c_str());
        return systemFailure(ExitCode::targetUnavailable, "cannot write " + made.value().label, error);
    }
    return made;
}

Result<Target> openFolderTarget(std::string_view drive, const std::string& folder, std::string_view imageName,
                                const Image& image) {
    Target target;
    const std::string name = folderFileName(imageName);
    if (name.empty() || name == "." || name == "..") {
        return makeFailure(ExitCode::targetUnavailable, "cannot write into " + describe(drive, folder),
                           "the image has no file name to give its copy");
    }
    const std::string finalPath = joined(folder, name);
    target.label = describe(drive, finalPath);
    std::optional<struct stat> old;
    if (auto refused = checkOldFile(target, finalPath, image, old)) return *refused;
    if (image.size > largestFloppyBytes) {
        return makeFailure(ExitCode::imageSize, "image " + image.label + " does not fit " + target.label,
                           std::to_string(image.size) + " bytes, a floppy holds at most " +
                               std::to_string(largestFloppyBytes));
    }
    return openReplacement(std::move(target), finalPath, old ? &*old : nullptr);
}

std::optional<Failure> completeFolderTarget(Target& target) {
    // Still created: on failure the undo removes the temporary file.
    if (::rename(target.hostPath.c_str(), target.finalPath.c_str()) != 0) {
        return systemFailure(ExitCode::writeFailed, "cannot put the new file in place at " + target.label, errno);
    }
    target.created = false;
    syncFolder(folderOf(target.finalPath));
    return std::nullopt;
}

}  // namespace rawrite
