#pragma once

namespace disks {

// The last working step of Make Disks: the boot image that fits the three
// driver choices, then the boot, root and rescue floppies, each written by
// the CD's rawrite.exe after its own question.
void writeDisks(const char* indexPath);

}  // namespace disks
