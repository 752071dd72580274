// Any bytes as the compressed help file: its code tree is taken or refused,
// every line read is a whole line within the buffer, positions told lead
// back to the same lines, and the lines are those a walk of the tree one bit
// at a time gives (the reader's tables are worked out as it goes). Never a
// crash, a hang or a read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/help_fuzz_files.h"
#include "kitfiles/help_decoder.h"
#include "kitfiles/help_index.h"

namespace {

constexpr std::size_t lineLimit = 4096;

// Straight from the node table, for a tree the reader took, into the list
// of lines given.
void linesByTreeWalk(const std::uint8_t* data, std::size_t size, std::vector<std::string>& lines) {
    lines.clear();
    auto word = [data](std::size_t at) { return data[at] | (data[at + 1] << 8); };
    const int root = word(4);
    const std::size_t start = kitfiles::helpHeaderBytes +
                              kitfiles::helpEntryBytes * static_cast<std::size_t>(word(2) - kitfiles::helpLeafCount);
    std::string line;
    int node = root;
    for (std::size_t bit = start * 8; bit < size * 8 && lines.size() < lineLimit; ++bit) {
        const bool one = (data[bit / 8] >> (7 - bit % 8)) & 1;
        node = word(kitfiles::helpHeaderBytes +
                    kitfiles::helpEntryBytes * static_cast<std::size_t>(node - kitfiles::helpLeafCount) + (one ? 0 : 2));
        if (node >= kitfiles::helpLeafCount) continue;
        const char c = static_cast<char>(node);
        node = root;
        if (c == '\n') {
            line += '\n';
            lines.push_back(line);
            line.clear();
        } else if (c != '\r' && line.size() < kitfiles::helpLineSize - 2) {
            line += c == '\0' ? ' ' : c;
        }
    }
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static helpfuzz::HelpFuzzDir dir;
    const std::string base = dir.write(".hlp", data, size);
    // The lists of lines keep their room from run to run; their lines go at
    // the end of each, with the code tree.
    static std::vector<helpfuzz::ToldLine> told;
    static std::vector<std::string> walked;
    kitfiles::releaseHelpTree();
    const fuzzscratch::AtEnd release([] {
        kitfiles::releaseHelpTree();
        told.clear();
        walked.clear();
    });
    // The lines read are those of the walk of the tree.
    if (helpfuzz::readAndReturn(base, &told) == kitfiles::HelpForm::Compressed) {
        linesByTreeWalk(data, size, walked);
        if (told.size() != walked.size()) std::abort();
        for (std::size_t i = 0; i < told.size(); ++i)
            if (told[i].text != walked[i]) std::abort();
    }
    kitfiles::HelpIndex index;
    index.load(base);
    // Positions from the input itself: any of them is safe to move to.
    kitfiles::HelpReader reader;
    if (reader.open(base) == kitfiles::HelpForm::Compressed && size >= 5) {
        char line[kitfiles::helpLineSize];
        const kitfiles::HelpPosition at{static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)),
                                        static_cast<std::uint8_t>(data[3] % 10)};
        if (reader.moveTo(at))
            for (int i = 0; i < 8 && reader.nextLine(line); ++i) {
            }
    }
    return 0;
}
