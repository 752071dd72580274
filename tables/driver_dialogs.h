#pragma once
#include "kit/kit.h"

extern const DialogDef SelectScsiDlg;
extern const DialogDef SelectEthernetDlg;
extern const DialogDef SelectCDRomDlg;
