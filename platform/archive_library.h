#pragma once
// libarchive, loaded from its shared library the first time a drive turns
// out to be a CD image: a run on a folder CD maps none of it, and the
// library's security fixes reach us with the system's own updates. Only the
// calls the ISO 9660 reader makes are looked up.
#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace platform {

struct ArchiveLibrary {
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_support_format_iso9660) support_format_iso9660;
    decltype(&::archive_read_set_callback_data) set_callback_data;
    decltype(&::archive_read_set_read_callback) set_read_callback;
    decltype(&::archive_read_set_skip_callback) set_skip_callback;
    decltype(&::archive_read_set_seek_callback) set_seek_callback;
    decltype(&::archive_read_open1) open1;
    decltype(&::archive_read_next_header) next_header;
    decltype(&::archive_read_data_block) data_block;
    decltype(&::archive_error_string) error_string;
    decltype(&::archive_set_error) set_error;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8;
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_hardlink_utf8) entry_hardlink_utf8;
    decltype(&::archive_entry_symlink) entry_symlink;
    decltype(&::archive_entry_symlink_utf8) entry_symlink_utf8;
};

// The shared library's name, as its Debian package installs it.
inline constexpr const char* archiveLibraryName = "libarchive.so.13";

// The library, loaded on the first call; null when it cannot be loaded,
// with a message for the user in problem.
const ArchiveLibrary* archiveLibrary(std::string& problem);

// The same from a library of another name (for a test of a missing one).
const ArchiveLibrary* loadArchiveLibrary(const char* soname, std::string& problem);

}  // namespace platform
