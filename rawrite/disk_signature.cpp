#include "rawrite/disk_signature.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace rawrite {
namespace {

bool holdsAt(std::span<const unsigned char> bytes, std::size_t offset, std::string_view text) {
    return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

std::uint32_t little32(std::span<const unsigned char> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

struct Magic {
    std::size_t offset;
    std::string_view bytes;
    std::string_view name;
};

// The formats' own magic numbers, at their own places.
constexpr std::array magics{
    Magic{0, std::string_view{"QFI\xFB", 4}, "a qcow2 disk image"},
    Magic{0, "KDMV", "a VMDK disk image"},
    Magic{0, "# Disk DescriptorFile", "a VMDK disk image"},
    Magic{0x40, std::string_view{"\x7F\x10\xDA\xBE", 4}, "a VDI disk image"},
    Magic{0, "vhdxfile", "a VHDX disk image"},
    Magic{0, "conectix", "a VHD disk image"},
    Magic{512, "EFI PART", "a GPT partition table"},
    Magic{4096, "EFI PART", "a GPT partition table"},
};

// A FAT volume's boot sector: a jump, then a BIOS parameter block with a
// sector size and a media byte of the kinds FAT knows.
bool isFatBootSector(std::span<const unsigned char> sector) {
    if (sector[0] != 0xEB && sector[0] != 0xE9) return false;
    const unsigned bytesPerSector = sector[11] | sector[12] << 8;
    const bool sectorSize = bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
                            bytesPerSector == 4096;
    const unsigned char media = sector[21];
    return sectorSize && (media == 0xF0 || media >= 0xF8) && sector[13] != 0;
}

// An MBR: the boot signature, four entries whose status bytes are all
// valid, and at least one entry in use with a start and a size. A floppy's
// boot sector has code or zeros in that place, not such entries.
bool isPartitionTable(std::span<const unsigned char> start) {
    if (start.size() < 512 || start[510] != 0x55 || start[511] != 0xAA) return false;
    if (isFatBootSector(start)) return false;
    bool used = false;
    for (std::size_t entry = 446; entry < 510; entry += 16) {
        const unsigned char status = start[entry];
        if (status != 0x00 && status != 0x80) return false;
        const unsigned char type = start[entry + 4];
        if (type == 0) continue;
        if (little32(start, entry + 8) == 0 || little32(start, entry + 12) == 0) return false;
        used = true;
    }
    return used;
}

}  // namespace

std::string_view diskSignature(std::span<const unsigned char> start, std::span<const unsigned char> lastSector) {
    for (const Magic& magic : magics)
        if (holdsAt(start, magic.offset, magic.bytes)) return magic.name;
    if (holdsAt(lastSector, 0, "conectix")) return "a VHD disk image";
    if (isPartitionTable(start)) return "an MBR partition table";
    return {};
}

}  // namespace rawrite
