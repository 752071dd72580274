#pragma once
// Command identifiers of the program. The same names, as texts, are the help
// names of the selections and controls that carry them. The kit's standard
// commands (ID_OK, ID_CANCEL, ID_HELP, ID_EXIT, ID_DOS) come with kit/kit.h.
#include "kit/kit.h"

namespace tables {

enum : int {
    ID_FIPS = 0,
    ID_MAKEDISKS = 1,
    ID_DEFRAG = 2,
    ID_FDISK = 3,
    ID_SCSI = 9,
    ID_ETH = 10,
    ID_CDROM = 11,
    ID_SELECTSCSI = 13,
    ID_SELECTETH = 14,
    ID_SELECTCDROM = 15,
    ID_DOSDRIVEPATH = 16,
    ID_ABOUT = 34,
    ID_FLOPPYLETTER = 42,
    ID_TEXT = 43,
    ID_ETHDEVICE = 46,
    ID_CDROMDEVICE = 47,
    ID_SCSIDEVICE = 75,
    ID_CDROMLETTER = 76,
};

}  // namespace tables
