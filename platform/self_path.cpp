#include "platform/self_path.h"

#include <unistd.h>

#include <string_view>
#include <vector>

namespace platform {
namespace {

// The kernel's own record of the executable: its path with every link
// resolved. Empty when it cannot be read or the file is gone.
std::string readSelfPath() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const std::string_view path(buffer.data(), static_cast<std::size_t>(n));
            if (path.empty() || path.front() != '/' || path.ends_with(" (deleted)")) return {};
            return std::string(path);
        }
        if (buffer.size() >= 65536) return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string programPath(const char* argv0) {
    // The executable stays where it is for the run: read once, then kept.
    static const std::string self = readSelfPath();
    if (!self.empty()) return self;
    return argv0 ? argv0 : "";
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

}  // namespace platform
