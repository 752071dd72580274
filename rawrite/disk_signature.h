#pragma once
// What the first bytes of a target say it holds, when that is a whole disk
// rather than a floppy: a virtual machine's disk image or a partition table.
// A floppy's own boot sector (a FAT volume, or a boot loader's sector with
// no partition entries) says nothing here.
#include <cstddef>
#include <span>
#include <string_view>

namespace rawrite {

// How much of the start the signatures need: a GPT header sits in the
// second sector, of 512 or of 4096 bytes.
inline constexpr std::size_t signatureStartBytes = 8192;

// "a qcow2 disk image", "an MBR partition table", ...; empty for anything
// else. start is the first bytes (up to signatureStartBytes), lastSector the
// last 512 bytes of a file (a fixed VHD keeps its footer there), or empty.
std::string_view diskSignature(std::span<const unsigned char> start, std::span<const unsigned char> lastSector = {});

}  // namespace rawrite
