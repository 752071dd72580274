/*
 * Makes a uniquely named directory under the system's temporary path, resolves the other methods'
 * arguments against it, and deletes the tree on destruction. Writing creates missing parent
 * folders first, and scripts are written the same way before being made executable.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tolvane-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything removable again (tests take permissions away).
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // A folder gets its owner bits back before the iterator's next step tries to enter it.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view relative) const {
    // An absolute argument replaces path_ instead of being appended: "/a" gives "/a".
    return (fs::path(path_) / fs::path(std::string(relative))).string();
}

std::string TempDir::write(std::string_view relative, std::string_view contents) const {
    const fs::path p = file(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return p.string();
}

std::string TempDir::makeDir(std::string_view relative) const {
    const fs::path p = file(relative);
    fs::create_directories(p);
    return p.string();
}

std::string TempDir::script(std::string_view relative, std::string_view body) const {
    const std::string p = write(relative, std::string("#!/bin/sh\n") + std::string(body) + "\n");
    ::chmod(p.c_str(), 0755);
    return p;
}

std::string TempDir::read(std::string_view relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::ostringstream s;
    // A file that can't be opened yields an empty string.
    s << in.rdbuf();
    return s.str();
}

bool TempDir::exists(std::string_view relative) const {
    std::error_code ec;
    // With ec, a failed lookup gives false instead of an exception.
    return fs::exists(file(relative), ec);
}

}  // namespace testsupport
