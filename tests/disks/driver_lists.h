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
        for (auto* list : driverChoices().lists()) {
            list->reset(platform::heapNew<SelectionList>());
            listInit(list->get());
        }
    }
    ~DriverLists() {
        driverChoices().scsiList.reset();
        driverChoices().ethList.reset();
        driverChoices().cdList.reset();
    }
    DriverLists(const DriverLists&) = delete;
    DriverLists& operator=(const DriverLists&) = delete;

    // A walk as the dialogs do it.
    static Texts texts(SelectionList& list) {
        Texts out;
        for (const char* t = listFirst(&list); t; t = listNext(&list)) out.emplace_back(t);
        return out;
    }
    Texts scsi() const { return texts(*driverChoices().scsiList); }
    Texts eth() const { return texts(*driverChoices().ethList); }
    Texts cd() const { return texts(*driverChoices().cdList); }
    long entries() const { return static_cast<long>(scsi().size() + eth().size() + cd().size()); }
};

}  // namespace disks_test
