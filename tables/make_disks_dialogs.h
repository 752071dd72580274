#pragma once
// The dialogs of the Make Disks sequence: the introduction, the drive
// letters and the closing notice on disk partitions.
#include "kit/kit.h"

namespace tables {

extern const DialogDef MakeDisksDlg;
extern const DialogDef SelectDrives;
extern const DialogDef TolvaneInfo;

}  // namespace tables
