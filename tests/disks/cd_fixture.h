#pragma once
// A CD in a temporary directory of its own, reached as drive X.
#include <filesystem>
#include <string>
#include <string_view>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"

namespace disks_test {

inline constexpr char cdLetter = 'X';
inline constexpr const char* indexDosPath = "X:\\images\\1.00\\image.idx";
inline constexpr const char* indexHostPart = "images/1.00/image.idx";

class TempCd {
public:
    TempCd() : drive_(std::string("DOS_DRIVE_") + cdLetter, dir_.path()) {}

    // Writes bytes exactly as given (no text translation) below the root.
    std::filesystem::path write(std::string_view relative, std::string_view bytes) const {
        return dir_.write(relative, bytes);
    }
    std::filesystem::path writeIndex(std::string_view bytes) const {
        return write(indexHostPart, bytes);
    }
    std::filesystem::path host(std::string_view relative) const {
        return dir_.file(relative);
    }

private:
    testfixture::TempDir dir_;
    testfixture::ScopedEnv drive_;
};

}  // namespace disks_test
