#pragma once
// A temporary directory for one test, removed with everything in it.
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view relative) const;
    // Writes a file (parent folders made as needed); returns its path.
    std::string write(std::string_view relative, std::string_view contents) const;
    std::string makeDir(std::string_view relative) const;
    // An executable shell script.
    std::string script(std::string_view relative, std::string_view body) const;
    std::string read(std::string_view relative) const;
    bool exists(std::string_view relative) const;

private:
    std::string path_;
};

}  // namespace testsupport
