#pragma once
// The CD's version file and image index.
#include <cstddef>
#include <cstdint>

namespace disks {

inline constexpr int lineBufferSize = 512;
inline constexpr int fieldBufferSize = 256;

// "%c:\images\version" with the CD-ROM letter.
void buildVersionPath(char* buffer, std::size_t size, char cdLetter);
// "%c:\images\%s\image.idx".
void buildIndexPath(char* buffer, std::size_t size, char cdLetter, const char* versionText);
// The version rule: the first line of versionPath into versionLine (size
// bytes, at most size-1 characters read), cut after four characters. False
// when the file cannot be opened or holds no line; versionLine is then empty.
bool readVersionText(const char* versionPath, char* versionLine, int size);

// Splits a data line read with its line end by the field rules into the four
// field buffers of fieldBufferSize bytes each, dropping the last character of
// the fourth field. False for a line with fewer than four fields, a fourth
// field that is empty once its last character is dropped, or a field longer
// than 255 characters; the buffers then hold nothing of use.
bool splitDataLine(const char* line, char* cNumber, char* cScsiDriver, char* cEthDriver,
                   char* cCDDriver);

// Reads the index into the scsiList, ethList and cdList of driverChoices()
// (which must exist).
// 1 on success; 0 after reporting a failure in an error box.
int parseFile(const char* indexPath);

enum class ScanResult { Matched, NoMatch, CannotOpen, OutOfMemory };
// Finds the first data line whose fields 2 to 4 equal the three choices; its
// image number is the count of lines read before it. The file is closed
// before it returns.
ScanResult scanImageNumber(const char* indexPath, const char* scsi, const char* eth,
                           const char* cd, std::int16_t& imageNumber);

}  // namespace disks
