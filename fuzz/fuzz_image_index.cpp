// Any bytes as the CD's image index (and as its version file): read them
// into the driver lists and scan them for an image, never crash, never read
// or write outside a buffer, never leave a block behind.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "disks/driver_state.h"
#include "disks/image_index.h"
#include "disks/selection_list.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/heap.h"

namespace {

using fuzzscratch::check;

constexpr const char* indexPath = "Y:\\image.idx";

void checkEntries(disks::SelectionList& list) {
    for (const char* t = disks::listFirst(&list); t; t = disks::listNext(&list))
        check(std::strlen(t) < static_cast<std::size_t>(disks::fieldBufferSize));
}

// splitDataLine on the input's own pieces, as the reads would cut them.
void splitPieces(std::string_view bytes) {
    std::array<std::array<char, disks::fieldBufferSize>, 4> f{};
    std::array<char, disks::lineBufferSize> line{};
    while (!bytes.empty()) {
        std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(disks::lineBufferSize - 1));
        if (const std::size_t lf = bytes.substr(0, n).find('\n'); lf != std::string_view::npos) n = lf + 1;
        std::memcpy(line.data(), bytes.data(), n);
        line[n] = '\0';
        if (disks::splitDataLine(line.data(), f[0].data(), f[1].data(), f[2].data(), f[3].data()))
            for (const auto& field : f) check(std::strlen(field.data()) < field.size());
        bytes.remove_prefix(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One private CD per fuzzing process, drive Y.
    static const fuzzscratch::ScratchDir cd("tolvane-fuzz", {'Y'});
    static const bool linked = cd.link(".", "Again");
    check(linked);
    fuzzscratch::writeInput(cd.file("image.idx"), data, size);
    splitPieces({reinterpret_cast<const char*>(data), size});

    const long heapBefore = platform::heapOutstanding();
    for (auto* list : disks::driverChoices().lists()) {
        list->reset(platform::heapNew<disks::SelectionList>());
        disks::listInit(list->get());
    }
    check(disks::parseFile(indexPath) == 1);
    checkEntries(*disks::driverChoices().scsiList);
    checkEntries(*disks::driverChoices().ethList);
    checkEntries(*disks::driverChoices().cdList);

    // The first names listed came from a data line, so some line matches them.
    const char* scsi = disks::listFirst(disks::driverChoices().scsiList.get());
    const char* eth = disks::listFirst(disks::driverChoices().ethList.get());
    const char* cdName = disks::listFirst(disks::driverChoices().cdList.get());
    std::int16_t imageNumber = 0;
    const disks::ScanResult result = disks::scanImageNumber(indexPath, scsi ? scsi : "", eth ? eth : "",
                                              cdName ? cdName : "", imageNumber);
    check(result == disks::ScanResult::Matched || result == disks::ScanResult::NoMatch);
    check((result == disks::ScanResult::Matched) == (imageNumber >= 0));
    if (scsi && eth && cdName && size < 32767) check(result == disks::ScanResult::Matched);

    std::array<char, disks::lineBufferSize> version{};
    // Through a link inside the drive.
    disks::readVersionText("Y:\\Again\\image.idx", version.data(), disks::lineBufferSize);
    check(std::strlen(version.data()) <= 4);

    disks::driverChoices().scsiList.reset();
    disks::driverChoices().ethList.reset();
    disks::driverChoices().cdList.reset();
    check(platform::heapOutstanding() == heapBefore);
    return 0;
}
