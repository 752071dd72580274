/*
 * Ties each change a test makes to the lifetime of a local object. ScratchDir makes its directory
 * on construction and hands out full paths below it, readFile gets a file's contents back, and
 * EnvGuard changes the environment of the whole process. Guards on the same variable must end in
 * reverse order, as nested locals do. Neither class can be copied, since two destructors would
 * then undo the same change.
 */
#pragma once
// Test fixtures on real files: a private temporary directory removed with
// everything in it, and environment variables put back as they were.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testfixture {

class ScratchDir {
public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolvane-test-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern must be writable. path_ is set only on
        // success; empty means there is nothing to remove.
        if (::mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot make a temporary directory";
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        // With an error_code a failed removal does not throw, which would end the test program
        // from a destructor.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes bytes to name (below the directory), making parent directories.
    std::string write(std::string_view name, std::string_view bytes, mode_t mode = 0644) const {
        const std::string file = *this / name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        {
            // The inner block closes and flushes the stream before the mode changes and the caller
            // reads the file.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        ::chmod(file.c_str(), mode);
        return file;
    }
    std::string mkdir(std::string_view name) const {
        const std::string dir = *this / name;
        std::filesystem::create_directories(dir);
        return dir;
    }

private:
    std::string path_;
};

// nullopt means the file did not open; an empty file gives an empty string.
inline std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets (or, with no value, removes) a variable for the lifetime of the guard.
class EnvGuard {
public:
    EnvGuard(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // Copied before the change below, which may overwrite what getenv points to.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace testfixture
