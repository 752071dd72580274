#pragma once
// The dialogs of Run Defrag and Run FDisk: the warning and the DOS directory.
#include "kit/kit.h"

extern const DialogDef Warning;
extern const DialogDef DosInfo;
