#include "platform/program_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "platform/drives.h"
#include "platform/self_path.h"

namespace platform {
namespace {

bool isRunnable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The same file, or a copy of it byte for byte.
bool sameContents(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    if (sa.st_size != sb.st_size) return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::array<char, 65536> ba{}, bb{};
    while (fa && fb) {
        fa.read(ba.data(), ba.size());
        fb.read(bb.data(), bb.size());
        if (fa.gcount() != fb.gcount()) return false;
        if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    }
    return fa.eof() && fb.eof();
}

}  // namespace

std::string ownWriterPath() {
    const std::string dir = directoryOf(programPath(nullptr));
    // The installed name, the name beside the program, and the build tree's.
    for (const char* name : {"tolvane-rawrite", "rawrite", "rawrite/rawrite"}) {
        const std::string candidate = dir + name;
        if (isRunnable(candidate)) return candidate;
    }
    return {};
}

std::optional<ProgramChoice> chooseProgram(std::string_view dosProgram) {
    auto path = hostPath(dosProgram);
    if (!path) return std::nullopt;
    ProgramChoice choice{std::move(*path), false};
    if (isRunnable(choice.hostPath)) {
        const std::string writer = ownWriterPath();
        choice.ownWriter = !writer.empty() && sameContents(choice.hostPath, writer);
    }
    return choice;
}

}  // namespace platform
