#pragma once
// The image to write: resolved through the DOS drives (a directory, or a CD
// image or device), checked to be a regular, readable, non-empty file no
// larger than the largest floppy, and read whole into memory once. The
// checksum check hashes these bytes and the writer writes these same bytes,
// so what was checked is what reaches the floppy.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rawrite/failure.h"

namespace rawrite {

struct Image {
    // Zeroed on resize: skipping that saved 0.06 of the 17 ms a 2.88 MB write takes (bench_image_read).
    std::vector<unsigned char> bytes;
    std::string given;  // the name as given (a DOS path or a host path)
    bool dosPath = false;
    std::string label;  // for messages: the name as given, and its host path
    std::uint64_t size = 0;
    // The host file holding it (a CD image for a file inside one).
    dev_t device = 0;
    ino_t inode = 0;
};

Result<Image> openImage(std::string_view given);

// The utility passes DOS paths ("D:\images\rescue.img"); a person at a shell
// passes host paths.
bool looksLikeDosPath(std::string_view path);

// "given (host)" when the two differ, else just the name.
std::string describe(std::string_view given, std::string_view host);

}  // namespace rawrite
