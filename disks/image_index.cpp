#include "disks/image_index.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/textfile.h"

namespace disks {

namespace {

constexpr char separator = ';';
constexpr std::size_t versionTextLength = 4;
constexpr std::size_t longestField = fieldBufferSize - 1;

// False, with nothing copied, when the field does not fit its buffer.
bool copyField(std::string_view field, char* out) {
    if (field.size() > longestField) return false;
    std::memcpy(out, field.data(), field.size());
    out[field.size()] = '\0';
    return true;
}

// Skips the separators in front of the next field; false when none follows.
bool skipSeparators(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(separator);
    if (start == std::string_view::npos) return false;
    rest.remove_prefix(start);
    return true;
}

}  // namespace

void buildVersionPath(char* buffer, std::size_t size, char cdLetter) {
    std::snprintf(buffer, size, "%c:\\images\\version", cdLetter);
}

void buildIndexPath(char* buffer, std::size_t size, char cdLetter, const char* versionText) {
    std::snprintf(buffer, size, "%c:\\images\\%s\\image.idx", cdLetter, versionText);
}

bool readVersionText(const char* versionPath, char* versionLine, int size) {
    if (size <= 0) return false;
    versionLine[0] = '\0';
    platform::DosFile file;
    if (!file.open(versionPath)) return false;
    const bool gotLine = file.getLine(versionLine, size);
    file.close();
    if (!gotLine) {
        versionLine[0] = '\0';
        return false;
    }
    // A first line shorter than four characters keeps its line end.
    if (static_cast<std::size_t>(size) > versionTextLength) versionLine[versionTextLength] = '\0';
    return true;
}

bool splitDataLine(const char* line, char* cNumber, char* cScsiDriver, char* cEthDriver,
                   char* cCDDriver) {
    char* const fields[] = {cNumber, cScsiDriver, cEthDriver, cCDDriver};
    for (char* field : fields) field[0] = '\0';

    std::string_view rest{line};
    // The first three fields end at the next separator.
    for (char* field : {cNumber, cScsiDriver, cEthDriver}) {
        if (!skipSeparators(rest)) return false;
        const std::size_t end = rest.find(separator);
        if (end == std::string_view::npos) return false;  // no fourth field
        if (!copyField(rest.substr(0, end), field)) return false;
        rest.remove_prefix(end);
    }
    // The fourth runs to the end of what was read; its last character is the
    // line end (or, without one, simply the last character) and is dropped.
    // What was only the line end, or what a NUL byte cut to one character,
    // leaves an empty field: a line outside the format, like three fields.
    if (!skipSeparators(rest)) return false;
    rest.remove_suffix(1);
    if (rest.empty()) return false;
    return copyField(rest, cCDDriver);
}

}  // namespace disks
