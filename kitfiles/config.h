#pragma once
// The kit's screen settings: the 224-byte configuration record and the file
// beside the executable it is read from.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kitfiles {

inline constexpr std::size_t configRecordSize = 224;
inline constexpr int colorClasses = 22;

// A byte image of the file: every field is stored as its little-endian bytes,
// so the layout does not depend on this machine. Field offsets are checked at
// compile time in config.cpp.
struct ConfigRecord {
    std::array<std::uint8_t, configRecordSize> bytes{};

    std::string_view version() const;            // up to its NUL
    int colorScheme() const;                     // the byte as stored
    void setColorScheme(int scheme);
    bool snowy() const;
    int tabWidth() const;
    bool border() const;
    bool titleBar() const;
    bool statusBar() const;
    bool texture() const;
    int screenLines() const;
    void setScreenLines(int lines);
    // Colour table: class (0..21), pair (0 standard, 1 selected, 2 frame,
    // 3 highlight), 0 foreground / 1 background.
    std::uint8_t color(int cls, int pair, int part) const;
    void setColor(int cls, int pair, int part, std::uint8_t value);
    // A class's four pairs at once, in the order above (a class beyond the
    // table reads as zeros and is not written): what every window made asks.
    using ClassColors = std::array<std::uint8_t, 8>;
    ClassColors classColors(int cls) const;
    void setClassColors(int cls, const ClassColors& colors);
};

// The one record of the run.
ConfigRecord& configRecord();
// Defaults, and forgets that a file was opened (the start of a run).
void resetConfig();

// "<directory of programPath>/<appName>.cfg"; only '/' separates.
std::string configFileName(const std::string& programPath, std::string_view appName);

// The reading algorithm: non-zero when a file could be opened (taken or
// deleted for its version), zero when none could; once a file was opened,
// later calls return non-zero and touch nothing.
int loadSettingsFrom(const std::string& fileName);

}  // namespace kitfiles
