#pragma once
// --check: whether a floppy still holds its image. The target is opened
// for reading only, so none of the writer's refusals is needed beyond the
// rule that only A: and B: are floppy drives, and read from the medium as
// the verify reads it.
#include <string>

#include "rawrite/failure.h"
#include "rawrite/image.h"
#include "rawrite/target.h"

namespace rawrite {

// Opens what the drive letter stands for (hostPath) for reading: a device,
// an image file, or in a folder the file named after the image.
Result<Target> openTargetToCheck(char letter, const std::string& hostPath, const Image& image);

// "A: holds D:\images\rescue.img", or where the first difference is.
Result<std::string> checkFloppy(char letter, const Image& image, const Target& target);

}  // namespace rawrite
