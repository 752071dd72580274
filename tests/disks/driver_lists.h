/*
 * Gives a test three empty driver lists in the state that driverChoices() shares with parseFile,
 * and resets them when the object goes out of scope. The readers copy the texts out by walking a
 * list, which moves its cursor and leaves it past the end.
 */
#pragma once
// Fresh scsiList, ethList and cdList for one test, released afterwards.
#include <string>
#include <vector>

#include "disks/driver_state.h"
#include "disks/selection_list.h"
#include "platform/heap.h"

namespace disks_test {

using Texts = std::vector<std::string>;

class DriverLists {
public:
    DriverLists() {
        // reset replaces whatever an earlier owner left, so two of these objects alive at once
        // would pull the lists from under each other.
        for (auto* list : disks::driverChoices().lists()) {
            list->reset(platform::heapNew<disks::SelectionList>());
            disks::listInit(list->get());
        }
    }
    ~DriverLists() {
        disks::driverChoices().scsiList.reset();
        disks::driverChoices().ethList.reset();
        disks::driverChoices().cdList.reset();
    }
    DriverLists(const DriverLists&) = delete;
    DriverLists& operator=(const DriverLists&) = delete;

    // A walk as the dialogs do it.
    static Texts texts(disks::SelectionList& list) {
        Texts out;
        for (const char* t = disks::listFirst(&list); t; t = disks::listNext(&list)) out.emplace_back(t);
        return out;
    }
    Texts scsi() const { return texts(*disks::driverChoices().scsiList); }
    Texts eth() const { return texts(*disks::driverChoices().ethList); }
    Texts cd() const { return texts(*disks::driverChoices().cdList); }
    long entries() const { return static_cast<long>(scsi().size() + eth().size() + cd().size()); }
};

}  // namespace disks_test
