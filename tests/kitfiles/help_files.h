#pragma once
// Help files for tests: one text written in both forms beside a base path,
// and every line read back through the reader.
#include <string>
#include <string_view>
#include <vector>

#include "helpc/help_encoder.h"
#include "kitfiles/help_reader.h"
#include "platform/scratch_dir.h"

namespace helptest {

inline const std::string appName = "Tolvane Disk Utility";

// The bytes the compressed form codes for a plain-text file: no comment
// lines, no carriage returns.
inline std::string codedTextOf(std::string_view plain) {
    std::string text;
    while (!plain.empty()) {
        const std::size_t end = plain.find('\n');
        const std::string_view line = plain.substr(0, end == std::string_view::npos ? plain.size() : end + 1);
        plain.remove_prefix(line.size());
        if (line.starts_with(';')) continue;
        for (char c : line)
            if (c != '\r') text += c;
    }
    return text;
}

inline std::string writePlain(const testfixture::ScratchDir& dir, std::string_view plain) {
    dir.write(appName + ".TXT", plain);
    return dir / appName;
}

// The compressed form of exactly these text bytes. The run's code tree is
// dropped, as a new run would find the new file.
inline std::string writeCoded(const testfixture::ScratchDir& dir, std::string_view text) {
    dir.write(appName + ".hlp", helpc::encodeHelpText(text));
    kitfiles::releaseHelpTree();
    return dir / appName;
}

struct ReadLines {
    kitfiles::HelpForm form = kitfiles::HelpForm::None;
    std::vector<std::string> lines;
};

inline ReadLines readAll(const std::string& basePath) {
    kitfiles::HelpReader reader;
    ReadLines out;
    out.form = reader.open(basePath);
    char line[kitfiles::helpLineSize];
    while (reader.nextLine(line)) out.lines.emplace_back(line);
    return out;
}

// Each line of a text that ends with its newline.
inline std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
        lines.emplace_back(text.substr(0, end + 1));
    return lines;
}

// The same lines as the reader gives them: cut to the line buffer.
inline std::vector<std::string> shownLinesOf(std::string_view text) {
    std::vector<std::string> lines = linesOf(text);
    for (std::string& line : lines)
        if (line.size() > kitfiles::helpLineSize - 1) line = line.substr(0, kitfiles::helpLineSize - 2) + "\n";
    return lines;
}

}  // namespace helptest
