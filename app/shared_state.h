#pragma once
// State that the program's parts share for the whole run.
#include <cstdint>

#include "disks/selection_list.h"
#include "kit/kit.h"
#include "platform/heap.h"

inline constexpr const char* appName = "Tolvane Disk Utility";
inline constexpr int selectionBufferSize = 256;
inline constexpr int driveTextSize = 3;
inline constexpr int dosPathSize = 80;

extern WINDOW appWindow;
extern std::int16_t autoMakeDisks;

// The chosen driver texts, 256-byte heap blocks taken at start-up.
extern platform::HeapBlock selScsi, selEth, selCD;
extern std::int16_t scsiIndex, ethIndex, cdIndex;

// Null until a Make Disks run has read the image index.
extern platform::HeapPtr<SelectionList> scsiList, ethList, cdList;

extern char floppyDrive[driveTextSize];
extern char cdromDrive[driveTextSize];
extern char dosPath[dosPathSize];

// Empties and releases each of the three lists that exists, in order; the
// program then holds no lists.
void releaseDriverLists();

// Puts every shared value back to its start-up state (start of each run).
void initSharedState();
