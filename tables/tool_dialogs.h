#pragma once
// The dialogs of Run Defrag and Run FDisk: the warning and the DOS directory.
#include "kit/kit.h"

namespace tables {

extern const DialogDef Warning;
extern const DialogDef DosInfo;

}  // namespace tables
