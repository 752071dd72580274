#pragma once
// A CD in a temporary directory of its own, reached as drive X.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace disks_test {

inline constexpr char cdLetter = 'X';
inline constexpr const char* indexDosPath = "X:\\images\\1.00\\image.idx";
inline constexpr const char* indexHostPart = "images/1.00/image.idx";

class TempCd {
public:
    TempCd() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvane-disks-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        root_ = pattern;
        ::setenv("DOS_DRIVE_X", root_.c_str(), 1);
    }
    ~TempCd() {
        ::unsetenv("DOS_DRIVE_X");
        std::error_code ignored;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TempCd(const TempCd&) = delete;
    TempCd& operator=(const TempCd&) = delete;

    // Writes bytes exactly as given (no text translation) below the root.
    std::filesystem::path write(std::string_view relative, std::string_view bytes) const {
        const std::filesystem::path path = host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path writeIndex(std::string_view bytes) const {
        return write(indexHostPart, bytes);
    }
    std::filesystem::path host(std::string_view relative) const {
        return root_ / std::filesystem::path(relative);
    }

private:
    std::filesystem::path root_;
};

}  // namespace disks_test
