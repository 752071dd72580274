// Any bytes as the compressed help file: its code tree is taken or refused,
// every line read is a whole line within the buffer, positions told lead
// back to the same lines, and the lines are those a walk of the tree one bit
// at a time gives (the reader's tables are worked out as it goes). Never a
// crash, a hang or a read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/help_fuzz_files.h"
#include "kitfiles/help_decoder.h"
#include "kitfiles/help_index.h"

namespace {

constexpr std::size_t lineLimit = 4096;

// The lines a walk of the tree gives, one after another in a single text,
// and how many there are.
struct Walked {
    std::string text;
    std::size_t lines = 0;
};

// Straight from the node table, for a tree the reader took (so every node
// reached lies inside it), one bit at a time.
void linesByTreeWalk(const std::uint8_t* data, std::size_t size, Walked& walked) {
    walked.text.clear();
    walked.lines = 0;
    auto word = [data](std::size_t at) { return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)); };
    const int nodes = word(2);
    // Both branches of every inner node, 1 first, from the node table.
    // A plain array: indexed once per bit, and the instrumented build calls
    // a container's operator[] rather than inlining it.
    std::uint16_t branch[2 * kitfiles::helpMaxNodes] = {};
    for (int node = kitfiles::helpLeafCount; node < nodes; ++node) {
        const std::size_t at =
            kitfiles::helpHeaderBytes + kitfiles::helpEntryBytes * static_cast<std::size_t>(node - kitfiles::helpLeafCount);
        branch[2 * static_cast<std::size_t>(node)] = word(at);
        branch[2 * static_cast<std::size_t>(node) + 1] = word(at + 2);
    }
    const std::uint16_t root = word(4);
    const std::size_t start = kitfiles::helpHeaderBytes +
                              kitfiles::helpEntryBytes * static_cast<std::size_t>(nodes - kitfiles::helpLeafCount);
    // Room for a character per bit, so the walk writes without a check.
    walked.text.resize((size - start) * 8);
    char* const out = walked.text.data();
    std::size_t length = 0, lineStart = 0;
    std::uint16_t node = root;
    for (std::size_t at = start; at < size; ++at) {
        const unsigned byte = data[at];
#pragma clang loop unroll(full)
        for (int bit = 7; bit >= 0; --bit) {
            node = branch[2 * std::size_t{node} + (((byte >> bit) & 1) ^ 1)];
            if (node >= kitfiles::helpLeafCount) continue;
            const char c = static_cast<char>(node);
            node = root;
            if (c == '\n') {
                out[length++] = '\n';
                lineStart = length;
                if (++walked.lines == lineLimit) break;
            } else if (c != '\r' && length - lineStart < kitfiles::helpLineSize - 2) {
                out[length++] = c == '\0' ? ' ' : c;
            }
        }
        if (walked.lines == lineLimit) break;
    }
    // An unfinished last line is no line.
    walked.text.resize(lineStart);
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static helpfuzz::HelpFuzzDir dir;
    const std::string base = dir.write(".hlp", data, size);
    // The lists of lines keep their room from run to run; their lines go at
    // the end of each, with the code tree.
    static helpfuzz::ToldLines told;
    static Walked walked;
    kitfiles::releaseHelpTree();
    const fuzzscratch::AtEnd release([] {
        kitfiles::releaseHelpTree();
        told.clear();
        walked.text.clear();
    });
    // The lines read are those of the walk of the tree.
    kitfiles::HelpReader reader;
    const kitfiles::HelpForm form = helpfuzz::readAndReturn(reader, base, &told);
    if (form == kitfiles::HelpForm::Compressed) {
        linesByTreeWalk(data, size, walked);
        // Each line ends with its newline and holds no other: the same texts
        // are the same lines.
        if (told.size() != walked.lines || told.text != walked.text) std::abort();
    }
    kitfiles::HelpIndex index;
    index.load(base);
    // Positions from the input itself: any of them is safe to move to, from
    // wherever the reader stands.
    if (form == kitfiles::HelpForm::Compressed && size >= 5) {
        char line[kitfiles::helpLineSize];
        const kitfiles::HelpPosition at{static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)),
                                        static_cast<std::uint8_t>(data[3] % 10)};
        if (reader.moveTo(at))
            for (int i = 0; i < 8 && reader.nextLine(line); ++i) {
            }
    }
    return 0;
}
