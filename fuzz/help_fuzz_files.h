#pragma once
// The help fuzz targets' scratch folder: the input written as a help file in
// one form beside a base path, in a private directory removed at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "kitfiles/help_reader.h"

namespace helpfuzz {

// One folder per form, so that each only ever holds its own file: the input
// is written over the file of the run before, and the other form is never
// there to be found first or to be removed.
struct HelpFuzzDir {
    fuzzscratch::ScratchDir dir;
    HelpFuzzDir() {
        for (const char* form : {"hlp", "TXT"}) fuzzscratch::check(::mkdir(dir.file(form).c_str(), 0755) == 0);
    }
    std::string base(std::string_view extension) const {
        return dir.file(extension == ".hlp" ? "hlp" : "TXT") + "/Tolvane Disk Utility";
    }

    // The input as the one file of that form; gives the base path to open.
    std::string write(std::string_view extension, const std::uint8_t* data, std::size_t size) const {
        const std::string at = base(extension);
        fuzzscratch::writeInput(at + std::string(extension), data, size);
        return at;
    }
};

// The lines read, one after another in a single text (each ends with its
// newline and holds no other), and where each began in the file and in the
// text. Kept by the caller from run to run, so that its room is made once.
struct ToldLines {
    std::string text;
    struct Line {
        kitfiles::HelpPosition at;
        std::size_t start;  // in text
    };
    std::vector<Line> lines;

    void clear() {
        text.clear();
        lines.clear();
    }
    std::size_t size() const { return lines.size(); }
    std::string_view line(std::size_t i) const {
        const std::size_t end = i + 1 < lines.size() ? lines[i + 1].start : text.size();
        return std::string_view(text).substr(lines[i].start, end - lines[i].start);
    }
};

// Reads every line, telling positions; then returns to each position told
// and checks the same line comes back. Aborts when one does not. Gives the
// form opened, and the lines with their positions in told when asked; the
// reader is left open on the file.
inline kitfiles::HelpForm readAndReturn(kitfiles::HelpReader& reader, const std::string& base,
                                        ToldLines* told = nullptr) {
    static ToldLines own;
    ToldLines& lines = told ? *told : own;
    lines.clear();
    const kitfiles::HelpForm form = reader.open(base);
    if (form == kitfiles::HelpForm::None) return form;
    char line[kitfiles::helpLineSize];
    for (int count = 0; count < 4096; ++count) {
        const kitfiles::HelpPosition at = reader.position();
        if (!reader.nextLine(line)) break;
        const std::string_view text(line);
        if (text.size() >= kitfiles::helpLineSize || !text.ends_with('\n')) std::abort();
        lines.lines.push_back({at, lines.text.size()});
        lines.text += text;
    }
    for (std::size_t i = 0; i < lines.size(); i += 1 + lines.size() / 16) {
        if (!reader.moveTo(lines.lines[i].at) || !reader.nextLine(line) || lines.line(i) != line) std::abort();
    }
    return form;
}

inline kitfiles::HelpForm readAndReturn(const std::string& base, ToldLines* told = nullptr) {
    kitfiles::HelpReader reader;
    return readAndReturn(reader, base, told);
}

}  // namespace helpfuzz
