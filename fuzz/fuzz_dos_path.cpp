// Any bytes as a DOS path: translate them over a real directory tree with
// names in mixed case and links, never crash, and never leave the drive's
// root.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_scratch.h"
#include "platform/drives.h"

namespace {

using fuzzscratch::check;

// One private tree per fuzzing process: drive Q with names in mixed case,
// and links that stay inside it, lead out of it (to a device, to a folder
// beside it, to the scratch folder above it), lead nowhere, and lead back in
// from outside. What lies outside the drive is private too, so no walk reads
// the machine's own folders, whose size and changes would set the speed; the
// folder beside the drive has the drive's name as its start, so a look at
// the real path that forgets the separator would let it through.
struct FuzzTree {
    fuzzscratch::ScratchDir scratch{"tolvane-fuzz"};
    std::string root = scratch.file("q");
    FuzzTree() {
        for (const char* dir : {"q", "q/images", "q/images/1.00", "q/IMAGES", "q/dos", "q/Dos", "q-out", "q-out/etc"})
            check(::mkdir(scratch.file(dir).c_str(), 0755) == 0);
        for (const char* file :
             {"q/images/version", "q/images/1.00/image.idx", "q/dos/rawrite.exe", "q/Dos/RAWRITE.EXE", "q-out/etc/passwd"}) {
            const int fd = ::open(scratch.file(file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            check(fd >= 0);
            ::close(fd);
        }
        const std::string beside = scratch.file("q-out");
        struct Link {
            const char* target;
            const char* name;
        };
        for (const Link& link : {Link{"1.00", "q/images/Current"}, Link{"..", "q/images/up"},
                                 Link{"/dev/null", "q/Dos/out"}, Link{beside.c_str(), "q/Dos/outside"},
                                 Link{"../..", "q/IMAGES/away"}, Link{"missing", "q/dos/gone"},
                                 Link{"../q/images", "q-out/back"}})
            check(scratch.link(link.target, link.name));
        ::setenv("DOS_DRIVE_Q", root.c_str(), 1);
    }
};

bool containsNoCase(std::string_view text, std::string_view lowerWord) {
    return std::search(text.begin(), text.end(), lowerWord.begin(), lowerWord.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

// No component of what follows the root climbs out of it.
void checkBelow(const std::string& root, const std::string& path) {
    check(path.compare(0, root.size(), root) == 0);
    std::string_view rest(path);
    rest.remove_prefix(root.size());
    check(rest.empty() || rest[0] == '/');
    std::size_t start = 0;
    while (start < rest.size()) {
        const auto end = rest.find('/', start);
        const auto part = rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        check(part != "..");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzTree tree;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // As given (any drive, relative or absolute), and on drive Q.
    (void)platform::hostPath(bytes);
    const std::string onQ = "Q:" + std::string(bytes);
    // Refused only on a way through a link that leads out of the drive.
    const auto host = platform::hostPath(onQ);
    if (!host) {
        check(containsNoCase(bytes, "out") || containsNoCase(bytes, "away"));
        return 0;
    }
    checkBelow(tree.root, *host);
    return 0;
}
