#include "platform/self_path.h"

#include <cstdlib>
#include <memory>

namespace platform {

std::string programPath(const char* argv0) {
    // realpath with a null buffer allocates exactly what the path needs.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath("/proc/self/exe", nullptr),
                                                     &std::free);
    if (real) return real.get();
    return argv0 ? argv0 : "";
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

}  // namespace platform
