#pragma once
// Where a DOS file's bytes lie, on either kind of drive: a directory (the
// file is a host file) or a CD image or device (the file is a stretch of the
// volume, found in its index). Every read of a CD file comes through here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DriveFileLocation {
    std::string hostPath;               // the host file, or the image or device holding it
    std::optional<std::uint64_t> size;  // known for a file in an image
    bool inImage = false;
};

// No value when the path names no drive, no file, or a directory. For a
// directory drive the host file is the one hostPath() names (not checked
// further: opening it judges it).
std::optional<DriveFileLocation> locateDosFile(std::string_view dosPath);

class CdFile;

// A file on a drive that is a CD image or device, open for reading; null
// when there is none (or the drive is a folder).
std::unique_ptr<CdFile> openCdFile(std::string_view dosPath);

// The path names a regular file on its drive.
bool dosFileExists(std::string_view dosPath);

// The path lies on a drive that is a CD image or device.
bool onImageDrive(std::string_view dosPath);

// Why the drive of dosPath cannot be read (a damaged or missing image, no
// medium); empty when it can, or when it is a directory drive.
std::string driveProblem(std::string_view dosPath);

}  // namespace platform
