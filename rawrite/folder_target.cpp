#include "folder_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "floppy.h"

namespace rawrite {
namespace {

constexpr int maxTemporaryTries = 100;

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

// Refuses what is at the file's name now when it is not an old image to
// replace. Nothing there is fine.
std::optional<Failure> checkOldFile(const Target& target, const std::string& path, const Image& image) {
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
    return std::nullopt;
}

// A new file beside the old one, on the same file system so the rename
// cannot fail for that; hidden, so an emulator's file list does not show it.
Result<Target> makeTemporary(Target target, const std::string& folder, std::string_view name) {
    const std::string stem = joined(folder, "." + std::string(name) + "." + std::to_string(::getpid()));
    for (int attempt = 0; attempt < maxTemporaryTries; ++attempt) {
        std::string path = stem + "." + std::to_string(attempt) + ".tmp";
        target.fd = Fd{::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
        if (target.fd) {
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
    if (auto refused = checkOldFile(target, finalPath, image)) return *refused;
    if (image.size > largestFloppyBytes) {
        return makeFailure(ExitCode::imageSize, "image " + image.label + " does not fit " + target.label,
                           std::to_string(image.size) + " bytes, a floppy holds at most " +
                               std::to_string(largestFloppyBytes));
    }
    target.kind = TargetKind::regularFile;
    target.finalPath = finalPath;
    return makeTemporary(std::move(target), folder, name);
}

std::optional<Failure> completeFolderTarget(Target& target) {
    // Still created: on failure the undo removes the temporary file.
    if (::rename(target.hostPath.c_str(), target.finalPath.c_str()) != 0) {
        return systemFailure(ExitCode::writeFailed, "cannot put the new file in place at " + target.label, errno);
    }
    target.created = false;
    const auto slash = target.finalPath.find_last_of('/');
    syncFolder(slash == std::string::npos ? "." : target.finalPath.substr(0, slash + 1));
    return std::nullopt;
}

}  // namespace rawrite
