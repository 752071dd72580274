// Placeholder until the driver dialogs land.
#include "tables/driver_dialogs.h"

const DialogDef SelectScsiDlg{"SelectScsiDlg", "Select Scsi Device", -1, -1, 21, 74, {}};
const DialogDef SelectEthernetDlg{"SelectEthernetDlg", "Select Ethernet Device", -1, -1, 21, 64, {}};
const DialogDef SelectCDRomDlg{"SelectCDRomDlg", "Select CD-Rom Device", -1, -1, 21, 79, {}};
