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

void checkEntries(SelectionList& list) {
    for (const char* t = listFirst(&list); t; t = listNext(&list))
        check(std::strlen(t) < static_cast<std::size_t>(fieldBufferSize));
}

// splitDataLine on the input's own pieces, as the reads would cut them.
void splitPieces(std::string_view bytes) {
    std::array<std::array<char, fieldBufferSize>, 4> f{};
    std::array<char, lineBufferSize> line{};
    while (!bytes.empty()) {
        std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(lineBufferSize - 1));
        if (const std::size_t lf = bytes.substr(0, n).find('\n'); lf != std::string_view::npos) n = lf + 1;
        std::memcpy(line.data(), bytes.data(), n);
        line[n] = '\0';
        if (splitDataLine(line.data(), f[0].data(), f[1].data(), f[2].data(), f[3].data()))
            for (const auto& field : f) check(std::strlen(field.data()) < field.size());
        bytes.remove_prefix(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One private CD per fuzzing process, drive Y.
    static const fuzzscratch::ScratchDir cd("tolvane-fuzz", {'Y'});
    fuzzscratch::writeInput(cd.file("image.idx"), data, size);
    splitPieces({reinterpret_cast<const char*>(data), size});

    const long heapBefore = platform::heapOutstanding();
    for (auto* list : driverChoices().lists()) {
        list->reset(platform::heapNew<SelectionList>());
        listInit(list->get());
    }
    check(parseFile(indexPath) == 1);
    checkEntries(*driverChoices().scsiList);
    checkEntries(*driverChoices().ethList);
    checkEntries(*driverChoices().cdList);

    // The first names listed came from a data line, so some line matches them.
    const char* scsi = listFirst(driverChoices().scsiList.get());
    const char* eth = listFirst(driverChoices().ethList.get());
    const char* cdName = listFirst(driverChoices().cdList.get());
    std::int16_t imageNumber = 0;
    const ScanResult result = scanImageNumber(indexPath, scsi ? scsi : "", eth ? eth : "",
                                              cdName ? cdName : "", imageNumber);
    check(result == ScanResult::Matched || result == ScanResult::NoMatch);
    check((result == ScanResult::Matched) == (imageNumber >= 0));
    if (scsi && eth && cdName && size < 32767) check(result == ScanResult::Matched);

    std::array<char, lineBufferSize> version{};
    readVersionText(indexPath, version.data(), lineBufferSize);
    check(std::strlen(version.data()) <= 4);

    driverChoices().scsiList.reset();
    driverChoices().ethList.reset();
    driverChoices().cdList.reset();
    check(platform::heapOutstanding() == heapBefore);
    return 0;
}
