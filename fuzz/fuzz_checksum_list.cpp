// Any bytes as the CD's MD5SUMS: the check never crashes, vouches for the
// image only when the list holds its digest, and a list that never names
// the image's file leaves it unchecked rather than refused.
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
#include "rawrite/checksum.h"
#include "rawrite/image.h"

using fuzzscratch::check;

namespace {

bool containsNoCase(std::string_view text, std::string_view lowerWord) {
    return std::search(text.begin(), text.end(), lowerWord.begin(), lowerWord.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != text.end();
}

// The list's file, kept open for the process: each input is written over
// the one before and the file cut to its length, which spares a look-up of
// its path and an open per run.
class KeptInput {
public:
    explicit KeptInput(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        check(fd_ >= 0);
    }
    ~KeptInput() { ::close(fd_); }
    KeptInput(const KeptInput&) = delete;
    KeptInput& operator=(const KeptInput&) = delete;

    void write(const std::uint8_t* data, std::size_t size) const {
        for (std::size_t done = 0; done < size;) {
            const ssize_t wrote = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            check(wrote > 0);
            done += static_cast<std::size_t>(wrote);
        }
        check(::ftruncate(fd_, static_cast<off_t>(size)) == 0);
    }

private:
    int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The image's own folder holds only a link that leads nowhere, by the
    // name of a list: a list looked for there and not found.
    static const fuzzscratch::ScratchDir scratch("tolvane-fuzz-sums", {'D'});
    static const bool linked =
        ::mkdir(scratch.file("images").c_str(), 0755) == 0 && scratch.link("../gone", "images/SHA1SUMS");
    check(linked);
    static const std::string imageBytes = "the image the list is about";
    static const std::string md5 = rawrite::hashHex(
        std::span(reinterpret_cast<const unsigned char*>(imageBytes.data()), imageBytes.size()), rawrite::HashKind::md5);
    static const KeptInput listFile(scratch.file("MD5SUMS"));
    listFile.write(data, size);

    // The check only reads the image: made once.
    static const rawrite::Image image = [] {
        rawrite::Image made;
        made.bytes.assign(imageBytes.begin(), imageBytes.end());
        made.given = "D:\\images\\rescue.img";
        made.dosPath = true;
        made.size = made.bytes.size();
        return made;
    }();
    auto checked = rawrite::checkImage(image);

    const std::string_view list(reinterpret_cast<const char*>(data), size);
    if (!containsNoCase(list, "rescue.img")) {
        check(checked && checked.value() == rawrite::noListNamesImage);
    } else if (checked && checked.value() != rawrite::noListNamesImage) {
        check(checked.value() == "checked against D:\\MD5SUMS");
        check(containsNoCase(list, md5));
    }
    if (!checked) check(checked.failure().code == rawrite::ExitCode::checksumMismatch);
    return 0;
}
