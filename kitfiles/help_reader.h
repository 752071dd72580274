#pragma once
// The help file beside the executable, in either of its two forms: the
// compressed one (a Huffman-coded text) or the plain-text one. Reads it line
// by line and returns to positions told earlier.
#include <cstdint>
#include <memory>
#include <string>

namespace kitfiles {

// Where a line starts: a file offset and, in the compressed form, how many
// bits of the byte at that offset are already used (8: none of the next).
struct HelpPosition {
    std::uint32_t offset = 0;
    std::uint8_t bits = 0;
    friend bool operator==(const HelpPosition&, const HelpPosition&) = default;
};
enum class HelpForm { None, Compressed, PlainText };
inline constexpr int helpLineSize = 160;  // the line buffer, NUL included

class HelpReader {  // RAII: closes its file when destroyed
public:
    HelpReader();
    ~HelpReader();
    HelpReader(const HelpReader&) = delete;
    HelpReader& operator=(const HelpReader&) = delete;

    // basePath is the program's folder joined with the application name, e.g.
    // "/opt/x/Tolvane Disk Utility"; tries basePath + ".hlp" then + ".TXT"
    // (the plain-text name is the .hlp name with everything from its last '.'
    // replaced by ".TXT").
    HelpForm open(const std::string& basePath);
    // Fills line (helpLineSize bytes) with the next line, newline kept, NUL
    // ended. False at the end (compressed: an unfinished last line is lost).
    bool nextLine(char* line);
    HelpPosition position() const;
    bool moveTo(HelpPosition pos);
    HelpForm form() const;
    void close();
    // Counts bytes read from the file since open (for the benchmark).
    std::uint64_t bytesRead() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Whether either form of the help file stands there, without opening it:
// start-up notes the file and reads it once the first frame is up.
bool helpFilePresent(const std::string& basePath);

// The compressed form's code tree is read once per run and kept; this drops
// it (called when the application window closes) so a later run reads anew.
void releaseHelpTree();
// How many times a code tree was read from a file (tests: "read once").
int helpTreeReads();

}  // namespace kitfiles
