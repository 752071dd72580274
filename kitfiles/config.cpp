/*
 * Holds the settings as one byte image and gives typed access to it through offsets worked out at
 * compile time from a single field table. The image starts as built-in defaults, and
 * loadSettingsFrom lays a file's bytes over them at most once until resetConfig. A file with
 * another version text is deleted and its settings are not taken. Accessors read the image on each
 * call, so a value set or loaded is seen at once by whoever asks next.
 */
#include "kitfiles/config.h"

#include <algorithm>
#include <cstring>

#include "platform/self_path.h"
#include "platform/textfile.h"

namespace kitfiles {

namespace {

// The record's layout, field by field, as the file stores it.
struct Field {
    std::string_view name;
    std::size_t offset;
    std::size_t width;
};

// The single source for offsets and widths: the constants, the defaults and the checks below look
// fields up here by name. A new or resized field has to keep the run unbroken up to byte 224.
constexpr std::array recordFields{
    Field{"version", 0, 11},      Field{"colorScheme", 11, 1},  Field{"snowy", 12, 2},
    Field{"reserved14", 14, 2},   Field{"tabWidth", 16, 2},     Field{"reserved18", 18, 2},
    Field{"border", 20, 2},       Field{"titleBar", 22, 2},     Field{"statusBar", 24, 2},
    Field{"texture", 26, 2},      Field{"screenLines", 28, 2},  Field{"printerPort", 30, 6},
    Field{"reserved36", 36, 2},   Field{"reserved38", 38, 2},   Field{"reserved40", 40, 2},
    Field{"reserved42", 42, 2},   Field{"reserved44", 44, 2},   Field{"reserved46", 46, 2},
    Field{"colors", 48, 176},
};

constexpr const Field& field(std::string_view name) {
    for (const Field& f : recordFields)
        if (f.name == name) return f;
    throw "no such field";  // only reachable at compile time
}

// Each field starts where the one before ends, and the last ends the record.
constexpr bool fieldsTileRecord() {
    std::size_t next = 0;
    for (const Field& f : recordFields) {
        if (f.offset != next || f.width == 0) return false;
        next = f.offset + f.width;
    }
    return next == configRecordSize;
}
static_assert(fieldsTileRecord());

// Resolved at compile time, so a misspelt field name stops the build and the accessors search
// nothing at run time.
constexpr std::size_t offsetVersion = field("version").offset;
constexpr std::size_t offsetColorScheme = field("colorScheme").offset;
constexpr std::size_t offsetSnowy = field("snowy").offset;
constexpr std::size_t offsetReserved14 = field("reserved14").offset;
constexpr std::size_t offsetTabWidth = field("tabWidth").offset;
constexpr std::size_t offsetReserved18 = field("reserved18").offset;
constexpr std::size_t offsetBorder = field("border").offset;
constexpr std::size_t offsetTitleBar = field("titleBar").offset;
constexpr std::size_t offsetStatusBar = field("statusBar").offset;
constexpr std::size_t offsetTexture = field("texture").offset;
constexpr std::size_t offsetScreenLines = field("screenLines").offset;
constexpr std::size_t offsetPrinterPort = field("printerPort").offset;
constexpr std::size_t offsetColors = field("colors").offset;
constexpr std::size_t versionWidth = field("version").width;
constexpr std::size_t colorEntryWidth = std::tuple_size_v<ConfigRecord::ClassColors>;  // four pairs of foreground, background

// The tiling check alone would accept two fields of equal width changing places; these pin the
// positions that files already written rely on.
static_assert(offsetVersion == 0 && versionWidth == 11);
static_assert(offsetColorScheme == 11 && field("colorScheme").width == 1);
static_assert(offsetSnowy == 12 && offsetReserved14 == 14 && offsetTabWidth == 16);
static_assert(offsetReserved18 == 18 && offsetBorder == 20 && offsetTitleBar == 22);
static_assert(offsetStatusBar == 24 && offsetTexture == 26 && offsetScreenLines == 28);
static_assert(offsetPrinterPort == 30 && field("printerPort").width == 6);
static_assert(field("reserved36").offset == 36 && field("reserved46").offset == 46);
static_assert(offsetColors == 48 && field("colors").width == colorClasses * colorEntryWidth);

constexpr std::string_view currentVersion = "Version 15";
// Ten characters and the NUL fill the eleven bytes exactly, so a new version text must keep this
// length or the field must change with it.
static_assert(currentVersion.size() + 1 == versionWidth);

using RecordBytes = std::array<std::uint8_t, configRecordSize>;

// Low byte first whatever the machine: 300 is stored as 44, 1. Bits above the sixteenth are
// dropped.
constexpr void put16(RecordBytes& bytes, std::size_t offset, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(word >> 8);
}

// Pads the rest of the field with zeros, so nothing of a longer earlier text remains. A text of
// width characters or more is cut and gets no NUL.
constexpr void putText(RecordBytes& bytes, std::size_t offset, std::size_t width, std::string_view text) {
    for (std::size_t i = 0; i < width; ++i)
        bytes[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

struct Default16 {
    std::string_view field;
    int value;
};

// Each field named here must be two bytes wide, since put16 writes both bytes without looking at
// the width.
constexpr std::array defaultWords{
    Default16{"snowy", 0},        Default16{"reserved14", 1},  Default16{"tabWidth", 4},
    Default16{"reserved18", 1},   Default16{"border", 1},      Default16{"titleBar", 1},
    Default16{"statusBar", 1},    Default16{"texture", 1},     Default16{"screenLines", 25},
    Default16{"reserved36", 66},  Default16{"reserved38", 80}, Default16{"reserved40", 6},
    Default16{"reserved42", 70},  Default16{"reserved44", 3},  Default16{"reserved46", 55},
};

// Zeroed colours mean foreground 0 on background 0 for each class, not the 0xFF that asks for a
// parent window's colours.
constexpr RecordBytes makeDefaults() {
    RecordBytes bytes{};
    putText(bytes, offsetVersion, versionWidth, currentVersion);
    bytes[offsetColorScheme] = 0;
    for (const Default16& d : defaultWords) put16(bytes, field(d.field).offset, d.value);
    putText(bytes, offsetPrinterPort, field("printerPort").width, "Lpt1");
    return bytes;  // colours all 0
}

constexpr RecordBytes defaultBytes = makeDefaults();
static_assert(defaultBytes[offsetScreenLines] == 25 && defaultBytes[offsetScreenLines + 1] == 0);
static_assert(defaultBytes[10] == 0 && defaultBytes[field("reserved46").offset] == 55);

// The word is taken as signed, so the bytes 0xFF, 0xFF read as -1 and not 65535.
std::int16_t get16(const RecordBytes& bytes, std::size_t offset) {
    const auto word = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return static_cast<std::int16_t>(word);
}

bool colorIndexValid(int cls, int pair, int part) {
    return cls >= 0 && cls < colorClasses && pair >= 0 && pair < 4 && part >= 0 && part < 2;
}

// Class, then pair, then part: class 2, pair 1, background is 48 + 16 + 2 + 1 = 67. The largest
// valid indexes, 21, 3 and 1, give 223, the record's last byte. Callers check the indexes first.
std::size_t colorOffset(int cls, int pair, int part) {
    return offsetColors + static_cast<std::size_t>(cls) * colorEntryWidth +
           static_cast<std::size_t>(pair) * 2 + static_cast<std::size_t>(part);
}

// Once a file has been opened the record is the file's for the whole run.
bool& fileOpened() {
    static bool opened = false;
    return opened;
}

// The NUL-terminated text that the file put over the field. Without a NUL
// in the field's eleven bytes it is longer than the current version text, so
// it is another version; nothing past the field is looked at.
bool versionIsCurrent(const RecordBytes& bytes) {
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + offsetVersion);
    const auto* nul = static_cast<const char*>(std::memchr(begin, '\0', versionWidth));
    return nul && std::string_view(begin, static_cast<std::size_t>(nul - begin)) == currentVersion;
}

}  // namespace

// The view points into the record itself, so it shows later changes and must not outlive the
// record. Without a NUL it covers all eleven bytes.
std::string_view ConfigRecord::version() const {
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + offsetVersion);
    const auto* end = std::find(begin, begin + versionWidth, '\0');
    return {begin, static_cast<std::size_t>(end - begin)};
}

int ConfigRecord::colorScheme() const { return bytes[offsetColorScheme]; }
// Only the low eight bits are kept, so 256 is stored as 0.
void ConfigRecord::setColorScheme(int scheme) { bytes[offsetColorScheme] = static_cast<std::uint8_t>(scheme); }
bool ConfigRecord::snowy() const { return get16(bytes, offsetSnowy) != 0; }
int ConfigRecord::tabWidth() const { return get16(bytes, offsetTabWidth); }
bool ConfigRecord::border() const { return get16(bytes, offsetBorder) != 0; }
bool ConfigRecord::titleBar() const { return get16(bytes, offsetTitleBar) != 0; }
bool ConfigRecord::statusBar() const { return get16(bytes, offsetStatusBar) != 0; }
bool ConfigRecord::texture() const { return get16(bytes, offsetTexture) != 0; }
int ConfigRecord::screenLines() const { return get16(bytes, offsetScreenLines); }
void ConfigRecord::setScreenLines(int lines) { put16(bytes, offsetScreenLines, lines); }

// Indexes outside the table read as 0, which a caller cannot tell from a stored 0; setColor
// ignores them silently.
std::uint8_t ConfigRecord::color(int cls, int pair, int part) const {
    return colorIndexValid(cls, pair, part) ? bytes[colorOffset(cls, pair, part)] : 0;
}

void ConfigRecord::setColor(int cls, int pair, int part, std::uint8_t value) {
    if (colorIndexValid(cls, pair, part)) bytes[colorOffset(cls, pair, part)] = value;
}

// A class's eight bytes lie side by side, so one range check on the class covers the whole copy.
ConfigRecord::ClassColors ConfigRecord::classColors(int cls) const {
    ClassColors colors{};
    if (colorIndexValid(cls, 0, 0))
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(colorOffset(cls, 0, 0)), colors.size(), colors.begin());
    return colors;
}

void ConfigRecord::setClassColors(int cls, const ClassColors& colors) {
    if (colorIndexValid(cls, 0, 0))
        std::copy(colors.begin(), colors.end(), bytes.begin() + static_cast<std::ptrdiff_t>(colorOffset(cls, 0, 0)));
}

// Built from the defaults on first use, so settings asked for before any file is loaded are
// already usable. Callers share this object and see each other's changes.
ConfigRecord& configRecord() {
    static ConfigRecord record{defaultBytes};
    return record;
}

// Both steps belong together: with the flag left set, the next load would report success and leave
// the defaults in place.
void resetConfig() {
    configRecord().bytes = defaultBytes;
    fileOpened() = false;
}

// No separator is added here, so it has to come at the end of what directoryOf returns.
std::string configFileName(const std::string& programPath, std::string_view appName) {
    std::string name = platform::directoryOf(programPath);
    name += appName;
    name += ".cfg";
    return name;
}

// A file that cannot be opened leaves the flag clear, so another name can be tried afterwards.
int loadSettingsFrom(const std::string& fileName) {
    if (fileOpened()) return 1;
    platform::DosFile file;
    if (!file.openHost(fileName.c_str(), platform::DosFile::Mode::Binary)) return 0;
    RecordBytes& bytes = configRecord().bytes;
    // The version bytes land directly in the live record. An empty file therefore leaves the text
    // already there, passes as current and changes nothing.
    file.read(bytes.data() + offsetVersion, versionWidth);
    if (versionIsCurrent(bytes)) {
        // A short file replaces only the bytes it has.
        file.rewind();
        file.read(bytes.data(), configRecordSize);
        file.close();
    } else {
        file.close();
        platform::deleteHostFile(fileName.c_str());
        // Puts back the only field the rejected file overwrote; the other settings were never
        // touched.
        putText(bytes, offsetVersion, versionWidth, currentVersion);
    }
    // Set for a deleted file too, so a later call with another name does not load that one.
    fileOpened() = true;
    return 1;
}

}  // namespace kitfiles
