#pragma once
#include <string>

namespace platform {

// The running executable's real path (from /proc/self/exe, read once for the
// run), falling back to argv0 when that cannot be read.
std::string programPath(const char* argv0);

// Everything up to and including the last '/' of path, or "" without one.
std::string directoryOf(const std::string& path);

}  // namespace platform
