#pragma once
// The driver choices of a run: the selection buffers, their indices, the
// three driver lists and the two drive letters. The driver dialogs, Make
// Disks, the index reader and the disk writer share them for the whole run.
#include <array>
#include <cstdint>

#include "disks/selection_list.h"
#include "platform/heap.h"

namespace disks {

inline constexpr int selectionBufferSize = 256;
inline constexpr int driveTextSize = 3;

struct DriverChoices {
    // The chosen driver texts, 256-byte heap blocks taken at start-up.
    platform::HeapBlock selScsi, selEth, selCD;
    // -1 until a text is accepted in its dialog, then its place in its list.
    std::int16_t scsiIndex = -1, ethIndex = -1, cdIndex = -1;
    // Null until a Make Disks run has read the image index.
    platform::HeapPtr<SelectionList> scsiList, ethList, cdList;
    char floppyDrive[driveTextSize] = "";
    char cdromDrive[driveTextSize] = "";

    // SCSI, Ethernet, CD-ROM, in that order.
    std::array<platform::HeapBlock*, 3> selections() { return {&selScsi, &selEth, &selCD}; }
    std::array<platform::HeapPtr<SelectionList>*, 3> lists() { return {&scsiList, &ethList, &cdList}; }

    // The three selection buffers, each empty; false when the heap cannot
    // give all three.
    bool takeSelections();
    // Empties and releases each of the three lists that exists, in order;
    // the run then holds no lists.
    void releaseLists();
    // Exit: the lists that exist, then the selection buffers.
    void release();
    // Everything back to its start-up state (start and end of each run).
    void reset();
};

// The run's one record of driver choices.
DriverChoices& driverChoices();

}  // namespace disks
