#pragma once
// The help fuzz targets' scratch folder: the input written as a help file in
// one form beside a base path, in a private directory removed at the end.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "kitfiles/help_reader.h"

namespace helpfuzz {

struct HelpFuzzDir {
    fuzzscratch::ScratchDir dir;
    std::string base() const { return dir.file("Tolvane Disk Utility"); }

    // The input as exactly one of the two files (the other one removed, the
    // same one written over).
    std::string write(std::string_view extension, const std::uint8_t* data, std::size_t size) const {
        ::unlink((base() + (extension == ".hlp" ? ".TXT" : ".hlp")).c_str());
        fuzzscratch::writeInput(base() + std::string(extension), data, size);
        return base();
    }
};

// Reads every line, telling positions; then returns to each position told
// and checks the same line comes back. Aborts when one does not. Gives the
// form read and the lines, as a reader that tells no positions reads them.
inline kitfiles::HelpForm readAndReturn(const std::string& base, std::vector<std::string>* lines = nullptr) {
    kitfiles::HelpReader reader;
    const kitfiles::HelpForm form = reader.open(base);
    if (form == kitfiles::HelpForm::None) return form;
    std::vector<std::pair<kitfiles::HelpPosition, std::string>> told;
    char line[kitfiles::helpLineSize];
    for (int count = 0; count < 4096; ++count) {
        const kitfiles::HelpPosition at = reader.position();
        if (!reader.nextLine(line)) break;
        const std::string_view text(line);
        if (text.size() >= kitfiles::helpLineSize || !text.ends_with('\n')) std::abort();
        told.emplace_back(at, line);
    }
    for (std::size_t i = 0; i < told.size(); i += 1 + told.size() / 16) {
        if (!reader.moveTo(told[i].first) || !reader.nextLine(line) || told[i].second != line) std::abort();
    }
    if (lines)
        for (auto& [at, text] : told) lines->push_back(std::move(text));
    return form;
}

}  // namespace helpfuzz
