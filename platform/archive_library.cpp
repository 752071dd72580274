/*
 * Loads the CD image library at run time and hands out a table of its functions, or a text saying
 * why there is none. archiveLibrary passes the default name to loadArchiveLibrary, which looks
 * through earlier results and calls load only for a name not tried before. A failure is remembered
 * like a success, so a library installed later goes unnoticed until the next run.
 */
#include "platform/archive_library.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

template <typename F>
bool lookUp(void* handle, const char* name, F& into) {
    // F is deduced from the table's field, and dlsym's untyped address is cast to it, so each name
    // must be paired with the field of its own signature.
    into = reinterpret_cast<F>(::dlsym(handle, name));
    return into != nullptr;
}

// The table is handed out only when ok is set; after a missing name its pointers are filled just
// up to that name.
struct Loaded {
    ArchiveLibrary library{};
    bool ok = false;
    std::string problem;
};

Loaded load(const char* soname) {
    Loaded loaded;
    const auto missing = [&](const char* why) {
        loaded.problem = std::string("CD images are read with ") + soname +
                         ", which could not be loaded (install the Debian package libarchive13)" +
                         (why ? std::string(": ") + why : std::string());
        return loaded;
    };
    // Never closed: the calls stay valid for the rest of the run.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the library's own functions during dlopen, so an unresolved one fails here
    // and not at a later call.
    if (!handle) return missing(::dlerror());
    ArchiveLibrary& l = loaded.library;
    const bool all = lookUp(handle, "archive_read_new", l.read_new) &&
                     lookUp(handle, "archive_read_free", l.read_free) &&
                     lookUp(handle, "archive_read_support_format_iso9660", l.support_format_iso9660) &&
                     lookUp(handle, "archive_read_set_callback_data", l.set_callback_data) &&
                     lookUp(handle, "archive_read_set_read_callback", l.set_read_callback) &&
                     lookUp(handle, "archive_read_set_skip_callback", l.set_skip_callback) &&
                     lookUp(handle, "archive_read_set_seek_callback", l.set_seek_callback) &&
                     lookUp(handle, "archive_read_open1", l.open1) &&
                     lookUp(handle, "archive_read_next_header", l.next_header) &&
                     lookUp(handle, "archive_read_data_block", l.data_block) &&
                     lookUp(handle, "archive_error_string", l.error_string) &&
                     lookUp(handle, "archive_set_error", l.set_error) &&
                     lookUp(handle, "archive_entry_pathname", l.entry_pathname) &&
                     lookUp(handle, "archive_entry_pathname_utf8", l.entry_pathname_utf8) &&
                     lookUp(handle, "archive_entry_filetype", l.entry_filetype) &&
                     lookUp(handle, "archive_entry_size", l.entry_size) &&
                     lookUp(handle, "archive_entry_hardlink", l.entry_hardlink) &&
                     lookUp(handle, "archive_entry_hardlink_utf8", l.entry_hardlink_utf8) &&
                     lookUp(handle, "archive_entry_symlink", l.entry_symlink) &&
                     lookUp(handle, "archive_entry_symlink_utf8", l.entry_symlink_utf8);
    if (!all) return missing("a call of its ISO 9660 reader is missing from it");
    loaded.ok = true;
    return loaded;
}

}  // namespace

const ArchiveLibrary* loadArchiveLibrary(const char* soname, std::string& problem) {
    static std::mutex guard;
    static std::map<std::string, Loaded, std::less<>> loaded;  // by name: each tried once
    // Held during load too, so two threads asking for the same name do not both load it.
    const std::lock_guard lock(guard);
    auto it = loaded.find(std::string_view(soname));
    // A map does not move its entries as it grows, and this one is static, so the pointer returned
    // below stays valid when other names are added.
    if (it == loaded.end()) it = loaded.emplace(soname, load(soname)).first;
    // Set on success too, where it becomes empty.
    problem = it->second.problem;
    return it->second.ok ? &it->second.library : nullptr;
}

const ArchiveLibrary* archiveLibrary(std::string& problem) { return loadArchiveLibrary(archiveLibraryName, problem); }

}  // namespace platform
