#pragma once
// The driver selection dialogs: SCSI card, Ethernet card, CD-ROM drive.
#include "kit/kit.h"

namespace tables {

extern const DialogDef SelectScsiDlg;
extern const DialogDef SelectEthernetDlg;
extern const DialogDef SelectCDRomDlg;

}  // namespace tables
