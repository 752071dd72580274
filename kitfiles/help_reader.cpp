/*
 * Opens the help text in its compressed form or, failing that, as plain text, and hands it out
 * line by line through one interface. open settles the form; nextLine, position and moveTo then
 * branch on it, to HelpCodedInput for coded text and to the file's own line reading for plain
 * text. Compressed opens share one code tree in a process-wide cache, and a reader keeps its own
 * reference to it while its file is open. Either way a line holds at most 158 characters before
 * its newline and NUL.
 */
#include "kitfiles/help_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "kitfiles/help_coded_input.h"
#include "kitfiles/help_decoder.h"
#include "platform/textfile.h"

namespace kitfiles {

namespace {

// The code tree of the run and where the coded text starts in its file.
struct CodeTree {
    HelpDecoder decoder;
    std::uint64_t dataStart;
};

struct TreeCache {
    std::shared_ptr<const CodeTree> tree;
    int reads = 0;
};

TreeCache& treeCache() {
    static TreeCache cache;
    return cache;
}

// The header and node table, from a file at its start. None when the file is
// too short or its tree unusable.
std::shared_ptr<const CodeTree> readCodeTree(platform::DosFile& file) {
    // Counted before anything is read, so an attempt that fails counts too.
    ++treeCache().reads;
    std::array<std::uint8_t, helpHeaderBytes> header{};
    if (file.read(header.data(), header.size()) != header.size()) return nullptr;
    const int nodeCount = header[2] | (header[3] << 8);
    const int root = header[4] | (header[5] << 8);
    // Has to come before the subtraction: a count under 256 would go negative there and become a
    // huge size. At the largest count, 511, the table takes 255 * 4 = 1020 bytes.
    if (nodeCount <= helpLeafCount || nodeCount > helpMaxNodes) return nullptr;
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(nodeCount - helpLeafCount) * helpEntryBytes);
    if (file.read(entries.data(), entries.size()) != entries.size()) return nullptr;
    auto decoder = HelpDecoder::fromTable(nodeCount, root, entries);
    if (!decoder) return nullptr;
    return std::make_shared<const CodeTree>(CodeTree{std::move(*decoder), helpHeaderBytes + entries.size()});
}

constexpr std::size_t textLimit = helpLineSize - 2;  // characters before the newline
constexpr std::uint64_t lastOffset = std::numeric_limits<std::uint32_t>::max();

std::string plainTextName(const std::string& compressedName) {
    return compressedName.substr(0, compressedName.rfind('.')) + ".TXT";
}

}  // namespace

// coded refers to file and to the decoder inside tree, so it is declared after both and destroyed
// before them.
struct HelpReader::State {
    platform::DosFile file;
    HelpForm form = HelpForm::None;
    std::shared_ptr<const CodeTree> tree;   // kept while the file is read
    std::optional<HelpCodedInput> coded;

    bool nextPlainLine(char* line);
    bool nextCodedLine(char* line);
    // Drops the rest of a line too long for the buffer.
    void skipRestOfPlainLine();
};

bool helpFilePresent(const std::string& basePath) {
    const std::string compressedName = basePath + ".hlp";
    return platform::hostFileIsRegular(compressedName.c_str()) ||
           platform::hostFileIsRegular(plainTextName(compressedName).c_str());
}

HelpReader::HelpReader() : state_(std::make_unique<State>()) {}
HelpReader::~HelpReader() = default;

HelpForm HelpReader::open(const std::string& basePath) {
    close();
    State& s = *state_;
    const std::string compressedName = basePath + ".hlp";
    if (s.file.openHost(compressedName.c_str(), platform::DosFile::Mode::Binary)) {
        TreeCache& cache = treeCache();
        // Reading the header and table leaves the file at dataStart, where the coded text begins;
        // with a cached tree the seek gets there instead.
        if (!cache.tree) {
            cache.tree = readCodeTree(s.file);
        } else if (!s.file.seek(cache.tree->dataStart)) {
            // Closing makes the test below fail, so open goes on to the plain text while the
            // cached tree stays.
            s.file.close();
        }
        if (cache.tree && s.file.isOpen()) {
            s.tree = cache.tree;
            s.coded.emplace(s.file, s.tree->decoder, s.tree->dataStart);
            s.form = HelpForm::Compressed;
            return s.form;
        }
        // A file whose tree cannot be used holds no compressed help.
        s.file.close();
    }
    if (s.file.openHost(plainTextName(compressedName).c_str(), platform::DosFile::Mode::Text))
        s.form = HelpForm::PlainText;
    return s.form;
}

// Reads on in buffer-sized pieces until one holds a newline or the file ends. Each piece is zeroed
// first, so a newline left from the piece before cannot stop it early.
void HelpReader::State::skipRestOfPlainLine() {
    std::array<char, helpLineSize> rest{};
    for (rest.fill('\0'); file.getLine(rest.data(), helpLineSize); rest.fill('\0'))
        if (std::memchr(rest.data(), '\n', helpLineSize - 1)) return;
}

// Lines beginning with ';' are passed over, so one call may read several.
bool HelpReader::State::nextPlainLine(char* line) {
    do {
        // Zeroed first: the line end then tells the length even when the
        // line holds NUL bytes.
        std::memset(line, 0, helpLineSize);
        // position() caps its answer at this offset, so a line starting there or later could not
        // be told apart or returned to; the text counts as ended.
        if (file.tell() >= lastOffset || !file.getLine(line, helpLineSize)) {
            line[0] = '\0';
            return false;
        }
        const char* end = static_cast<const char*>(std::memchr(line, '\n', helpLineSize - 1));
        std::size_t length;
        if (end) {
            length = static_cast<std::size_t>(end - line);
        } else {
            // Too long for the buffer: cut it, so its rest never passes for a
            // line of its own. Or the file's last line: give it its newline.
            length = helpLineSize - 1;
            while (length > 0 && line[length - 1] == '\0') --length;
            skipRestOfPlainLine();
            // 159 characters without a newline are cut to 158, which leaves room for the newline
            // and the NUL; a last line "abc" keeps its length of 3.
            length = std::min(length, textLimit);
        }
        // A NUL inside the text would end the line early for callers that take it as a C string.
        std::replace(line, line + length, '\0', ' ');
        line[length] = '\n';
        line[length + 1] = '\0';
    } while (line[0] == ';');
    return true;
}

bool HelpReader::State::nextCodedLine(char* line) { return coded->nextLine(line, textLimit); }

bool HelpReader::nextLine(char* line) {
    if (!line) return false;
    switch (state_->form) {
    case HelpForm::Compressed: return state_->nextCodedLine(line);
    case HelpForm::PlainText: return state_->nextPlainLine(line);
    case HelpForm::None: break;
    }
    line[0] = '\0';
    return false;
}

HelpPosition HelpReader::position() const {
    const State& s = *state_;
    switch (s.form) {
    case HelpForm::Compressed: {
        const std::uint64_t bit = s.coded->bitPosition();
        // A byte boundary is told as 8, not 0: bit 83 becomes offset 10 with 3 bits, bit 80 offset
        // 10 with 8. moveTo turns the 8 back into 0.
        const auto used = static_cast<std::uint8_t>(bit % 8);
        return {static_cast<std::uint32_t>(bit / 8), static_cast<std::uint8_t>(used == 0 ? 8 : used)};
    }
    case HelpForm::PlainText:
        return {static_cast<std::uint32_t>(std::min(s.file.tell(), lastOffset)), 0};
    case HelpForm::None: break;
    }
    return {};
}

bool HelpReader::moveTo(HelpPosition pos) {
    State& s = *state_;
    switch (s.form) {
    case HelpForm::Compressed:
        if (pos.bits > 8) return false;
        return s.coded->seekBit(std::uint64_t{pos.offset} * 8 + (pos.bits == 8 ? 0 : pos.bits));
    case HelpForm::PlainText: return s.file.seek(pos.offset);
    case HelpForm::None: break;
    }
    return false;
}

HelpForm HelpReader::form() const { return state_->form; }

void HelpReader::close() {
    State& s = *state_;
    s.coded.reset();
    s.tree.reset();
    s.file.close();
    s.form = HelpForm::None;
}

std::uint64_t HelpReader::bytesRead() const { return state_->file.bytesRead(); }

// Open readers hold their own reference and read on; the tree is freed with the last of them.
void releaseHelpTree() { treeCache().tree.reset(); }

int helpTreeReads() { return treeCache().reads; }

}  // namespace kitfiles
