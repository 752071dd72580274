// The compressed form's decoding tables: nothing is worked out before it is
// asked for, a small text works out few entries, and every entry is what a
// walk of the tree bit by bit gives.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "helpc/help_encoder.h"
#include "kitfiles/help_decoder.h"

using kitfiles::HelpDecoder;

namespace {

// The file's tree as it stands, walked one bit at a time.
struct Tree {
    int nodes = 0, root = 0;
    std::vector<std::uint8_t> table;
    std::size_t dataStart = 0;

    explicit Tree(const std::string& file) {
        auto word = [&file](std::size_t at) {
            return static_cast<unsigned char>(file[at]) | (static_cast<unsigned char>(file[at + 1]) << 8);
        };
        nodes = word(2);
        root = word(4);
        dataStart = kitfiles::helpHeaderBytes + kitfiles::helpEntryBytes * static_cast<std::size_t>(nodes - 256);
        table.assign(file.begin() + kitfiles::helpHeaderBytes, file.begin() + static_cast<long>(dataStart));
    }
    int child(int node, bool one) const {
        const std::size_t at = static_cast<std::size_t>(node - 256) * kitfiles::helpEntryBytes + (one ? 0 : 2);
        return table[at] | (table[at + 1] << 8);
    }
    // From node over the bits of value, most significant first: the leaf
    // and the bits it took, or the inner node after all of them.
    std::pair<int, int> walk(int node, std::uint32_t value, int bits) const {
        for (int bit = 1; bit <= bits; ++bit) {
            node = child(node, (value >> (bits - bit)) & 1);
            if (node < 256) return {node, bit};
        }
        return {node, bits};
    }
    HelpDecoder decoder() const {
        std::optional<HelpDecoder> d = HelpDecoder::fromTable(nodes, root, table);
        if (!d) throw std::runtime_error("tree refused");
        d->prepareTables();
        return std::move(*d);
    }
};

std::string skewedText() {  // a deep tree: counts that double from value to value
    std::string s;
    for (int v = 0; v < 14; ++v) s += std::string(std::size_t{1} << v, static_cast<char>('A' + v));
    return s + "\n";
}

std::string allBytesText() {
    std::string s;
    for (int v = 0; v < 256; ++v) s += static_cast<char>(v);
    return s + "\n\n";
}

const std::string smallTopic = "<A>\nA title\nOne line of text.\n";

struct TextCase {
    const char* name;
    std::string text;
};
std::vector<TextCase> textCases() {
    return {{"small topic", smallTopic}, {"skewed counts", skewedText()}, {"all byte values", allBytesText()}};
}

TEST(HelpDecoderTables, NothingIsWorkedOutBeforeItIsAskedFor) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const HelpDecoder decoder = Tree(helpc::encodeHelpText(c.text)).decoder();
        EXPECT_EQ(decoder.entriesWorkedOut(), 0u);
    }
}

TEST(HelpDecoderTables, EveryStepIsTheBitByBitWalk) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const Tree tree(helpc::encodeHelpText(c.text));
        const HelpDecoder decoder = tree.decoder();
        // States as the steps name them, each with the node a walk reaches.
        std::map<std::uint16_t, int> nodeOf{{HelpDecoder::rootState, tree.root}};
        std::vector<std::uint16_t> pending{HelpDecoder::rootState};
        while (!pending.empty()) {
            const std::uint16_t state = pending.back();
            pending.pop_back();
            for (std::uint32_t value = 0; value < 256; ++value) {
                const auto [node, bits] = tree.walk(nodeOf[state], value, 8);
                const HelpDecoder::Step& step = decoder.step(state, static_cast<std::uint8_t>(value));
                ASSERT_EQ(step.leaf, node < 256) << "state " << state << " value " << value;
                ASSERT_EQ(step.bits, bits);
                if (step.leaf) {
                    ASSERT_EQ(step.value, node);
                } else if (auto [at, added] = nodeOf.emplace(step.value, node); added) {
                    pending.push_back(step.value);
                } else {
                    ASSERT_EQ(at->second, node) << "one state for two nodes";
                }
            }
        }
        EXPECT_EQ(nodeOf.size(), decoder.states());
        if (c.text == skewedText()) {
            EXPECT_GT(decoder.states(), 1u) << "no state below the root was tried";
        }
        EXPECT_EQ(decoder.entriesWorkedOut(), decoder.states() * 256);
    }
}

TEST(HelpDecoderTables, EveryRunIsTheBitByBitWalk) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const Tree tree(helpc::encodeHelpText(c.text));
        const HelpDecoder decoder = tree.decoder();
        for (std::uint32_t value = 0; value < HelpDecoder::runCount; ++value) {
            ASSERT_EQ(decoder.run(value).count, 0) << "not worked out yet: the slow way";
            ASSERT_TRUE(decoder.learnRun(value));
            ASSERT_FALSE(decoder.learnRun(value)) << "worked out twice";
            // Whole codes within the run's bits, at most runLength, up to a line end.
            std::string expected;
            int used = 0;
            while (static_cast<int>(expected.size()) < HelpDecoder::runLength) {
                const int left = HelpDecoder::runBits - used;
                const auto [node, bits] = tree.walk(tree.root, value & ((1u << left) - 1), left);
                if (node >= 256) break;
                expected += static_cast<char>(node);
                used += bits;
                if (node == '\n') break;
            }
            const HelpDecoder::Run& run = decoder.run(value);
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(run.bytes), run.count), expected) << value;
            ASSERT_EQ(run.bits, used);
            ASSERT_EQ(run.plain, expected.find_first_of(std::string("\n\r\0", 3)) == std::string::npos);
            // As a line shows them: no carriage return, a blank for a NUL.
            std::string shown;
            for (const char ch : expected)
                if (ch != '\r') shown += ch == '\0' ? ' ' : ch;
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(run.shown), run.shownCount), shown) << value;
            ASSERT_EQ(run.endsLine, expected.ends_with('\n'));
        }
    }
}

// The coded text of a file through the tables as the reader takes it: a run
// where one is worked out and fits, else one character through the steps.
std::string decodeThroughTables(const Tree& tree, const HelpDecoder& decoder, const std::string& file) {
    const std::size_t endBit = file.size() * 8;
    std::size_t bit = tree.dataStart * 8;
    auto peek = [&](int count) {
        std::uint32_t v = 0;
        for (int k = 0; k < count; ++k) {
            const std::size_t b = bit + static_cast<std::size_t>(k);
            v = (v << 1) | (b < endBit ? (static_cast<unsigned char>(file[b / 8]) >> (7 - b % 8)) & 1u : 0u);
        }
        return v;
    };
    std::string out;
    while (bit < endBit) {
        const std::uint32_t next = peek(HelpDecoder::runBits);
        if (const HelpDecoder::Run& run = decoder.run(next); run.count > 0 && bit + run.bits <= endBit) {
            out.append(reinterpret_cast<const char*>(run.bytes), run.count);
            bit += run.bits;
            continue;
        }
        if (decoder.learnRun(next)) continue;
        for (std::uint16_t state = HelpDecoder::rootState;;) {
            const HelpDecoder::Step& step = decoder.step(state, static_cast<std::uint8_t>(peek(8)));
            if (bit + step.bits > endBit) return out;
            bit += step.bits;
            if (step.leaf) {
                out += static_cast<char>(step.value);
                break;
            }
            state = step.value;
        }
    }
    return out;
}

TEST(HelpDecoderTables, ASmallTextWorksOutFewEntries) {
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = helpc::encodeHelpText(c.text);
        const Tree tree(file);
        const HelpDecoder decoder = tree.decoder();
        // The last byte's spare bits may add a few characters, never a line.
        const std::string decoded = decodeThroughTables(tree, decoder, file);
        ASSERT_GE(decoded.size(), c.text.size());
        EXPECT_EQ(decoded.substr(0, c.text.size()), c.text);
        // A run or a character costs a run entry and the steps it walks.
        const std::size_t whole = decoder.states() * 256 + HelpDecoder::runCount;
        EXPECT_LE(decoder.entriesWorkedOut(), 2 * (HelpDecoder::runLength + 1) * c.text.size());
        if (c.text == smallTopic) {
            EXPECT_LT(decoder.entriesWorkedOut() * 20, whole);
        }
    }
}

}  // namespace
