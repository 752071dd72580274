/*
 * Defines the variables shared for the whole run and two ways to clear them: releaseDriverLists
 * drops the three lists alone, while initSharedState puts every variable back to its start value.
 */
#include "app/shared_state.h"

#include <cstring>

WINDOW appWindow = nullptr;
std::int16_t autoMakeDisks = 1;
platform::HeapBlock selScsi, selEth, selCD;
std::int16_t scsiIndex = -1, ethIndex = -1, cdIndex = -1;
platform::HeapPtr<SelectionList> scsiList, ethList, cdList;
char floppyDrive[driveTextSize] = "";
char cdromDrive[driveTextSize] = "";
char dosPath[dosPathSize] = "";

void releaseDriverLists() {
    // Every entry of every list first, then the list records, in the same order.
    for (auto* list : {&scsiList, &ethList, &cdList})
        if (*list) listFreeAll(list->get());
    // Leaves all three pointers null, so a second call finds no list and frees nothing twice.
    for (auto* list : {&scsiList, &ethList, &cdList}) list->reset();
}

void initSharedState() {
    appWindow = nullptr;
    autoMakeDisks = 1;
    selScsi.reset();
    selEth.reset();
    selCD.reset();
    scsiIndex = ethIndex = cdIndex = -1;
    scsiList.reset();
    ethList.reset();
    cdList.reset();
    std::memset(floppyDrive, 0, sizeof floppyDrive);
    std::memset(cdromDrive, 0, sizeof cdromDrive);
    std::memset(dosPath, 0, sizeof dosPath);
}
