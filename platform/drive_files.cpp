#include "platform/drive_files.h"

#include <sys/stat.h>

#include "platform/cd_image.h"
#include "platform/drives.h"

namespace platform {

namespace {

struct OnImage {
    std::shared_ptr<const CdImage> image;
    std::string_view inside;  // the path below the drive's root
    std::string root;
    bool readNow = false;  // its index read for this look-up
};

// The image behind the path's drive; no image for a directory drive or a
// path without a drive letter.
std::optional<OnImage> imageOf(std::string_view dosPath) {
    if (dosPath.size() < 2 || dosPath[1] != ':') return std::nullopt;
    const auto root = driveRoot(dosPath[0]);
    if (!root) return std::nullopt;
    bool readNow = false;
    auto image = cdImageAt(*root, &readNow);
    if (!image) return std::nullopt;
    return OnImage{std::move(image), dosPath.substr(2), *root, readNow};
}

// The entry of a path on an image; a look-up that fails looks once whether
// the disc was changed, and on the new disc's index. An index read for this
// very look-up is the disc as it is: nothing to look at again.
const CdImage::Entry* findOn(OnImage& onImage) {
    if (const CdImage::Entry* entry = onImage.image->find(onImage.inside)) return entry;
    if (onImage.readNow) return nullptr;
    auto changed = changedCdImageAt(onImage.root);
    if (!changed) return nullptr;
    onImage.image = std::move(changed);
    return onImage.image->find(onImage.inside);
}

}  // namespace

std::optional<DriveFileLocation> locateDosFile(std::string_view dosPath) {
    if (auto onImage = imageOf(dosPath)) {
        const CdImage::Entry* entry = findOn(*onImage);
        if (!entry || entry->directory) return std::nullopt;
        return DriveFileLocation{onImage->image->hostPath(), entry->size, true};
    }
    auto host = hostPath(dosPath);
    if (!host) return std::nullopt;
    return DriveFileLocation{std::move(*host), std::nullopt, false};
}

std::unique_ptr<CdFile> openCdFile(std::string_view dosPath) {
    auto onImage = imageOf(dosPath);
    if (!onImage) return nullptr;
    const CdImage::Entry* entry = findOn(*onImage);
    if (!entry || entry->directory) return nullptr;
    return onImage->image->open(*entry);
}

bool dosFileExists(std::string_view dosPath) {
    const auto location = locateDosFile(dosPath);
    if (!location) return false;
    // The index has already confirmed a file; a stat would only examine the image itself.
    if (location->inImage) return true;
    struct stat st {};
    return ::stat(location->hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool onImageDrive(std::string_view dosPath) { return imageOf(dosPath).has_value(); }

std::string driveProblem(std::string_view dosPath) {
    const auto onImage = imageOf(dosPath);
    return onImage ? onImage->image->problem() : std::string();
}

}  // namespace platform
