/*
 * Keeps the one record of driver choices and takes, clears and gives back the buffers and lists it
 * owns.
 */
#include "disks/driver_state.h"

#include <cstring>

namespace disks {

DriverChoices& driverChoices() {
    static DriverChoices choices;
    return choices;
}

bool DriverChoices::takeSelections() {
    for (platform::HeapBlock* buffer : selections()) {
        *buffer = platform::heapTake(selectionBufferSize);
        // Buffers taken before the failure stay held until release() or reset().
        if (!*buffer) return false;
        buffer->get()[0] = '\0';
    }
    return true;
}

// Null lists are skipped, so a second call does nothing.
void DriverChoices::releaseLists() {
    // Every entry of every list first, then the list records, in the same order.
    for (auto* list : lists())
        if (*list) listFreeAll(list->get());
    for (auto* list : lists()) list->reset();
}

void DriverChoices::release() {
    releaseLists();
    for (platform::HeapBlock* buffer : selections()) buffer->reset();
}

void DriverChoices::reset() {
    for (platform::HeapBlock* buffer : selections()) buffer->reset();
    // -1 because 0 is already a valid place, the first line.
    scsiIndex = ethIndex = cdIndex = -1;
    for (auto* list : lists()) list->reset();
    std::memset(floppyDrive, 0, sizeof floppyDrive);
    std::memset(cdromDrive, 0, sizeof cdromDrive);
}

}  // namespace disks
