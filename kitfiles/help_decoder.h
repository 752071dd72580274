#pragma once
// The compressed help file's code tree, turned into lookup tables that decode
// up to a byte of input per step instead of walking the tree bit by bit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kitfiles {

// The tree as the file stores it: nodes 0-255 are byte values, 256 and up are
// inner nodes with the node to go to on a 1 bit, then on a 0 bit.
inline constexpr int helpLeafCount = 256;
// A tree over 256 byte values that never repeats an inner node needs at most
// 255 inner nodes; more can only mean a broken file.
inline constexpr int helpMaxNodes = 2 * helpLeafCount - 1;
inline constexpr std::size_t helpHeaderBytes = 6;  // skipped word, N, root
inline constexpr std::size_t helpEntryBytes = 4;   // 1-node, 0-node

class HelpDecoder {
public:
    // One table step: the next 8 bits (most significant first, zeros past the
    // end) from a state either end a character within `bits` bits, or lead,
    // after all 8, to another state.
    struct Step {
        std::uint16_t value;  // the byte value, or the next state
        std::uint8_t bits;    // bits used, 1-8
        bool leaf;            // value is a byte value
    };
    static constexpr std::uint16_t rootState = 0;
    // Several characters at once from the root: the next runBits bits hold
    // the codes of `count` whole characters (0: the first code is longer),
    // using `bits` of them. A run stops after a line end.
    static constexpr int runBits = 12;
    static constexpr int runLength = 4;
    struct Run {
        std::uint8_t bytes[runLength];
        std::uint8_t count;
        std::uint8_t bits;
        bool plain;  // no line end, carriage return or NUL among them
    };

    // From the header's node count and root and the node table's bytes. None
    // when the root is no inner node, a reachable node number lies outside
    // the tree, or an inner node is reached twice (a loop or a shared branch).
    static std::optional<HelpDecoder> fromTable(int nodeCount, int root,
                                                std::span<const std::uint8_t> entries);

    const Step& step(std::uint16_t state, std::uint8_t nextBits) const {
        return steps_[(static_cast<std::size_t>(state) << 8) | nextBits];
    }
    const Run& run(std::uint32_t nextBits) const { return runs_[nextBits]; }
    std::size_t states() const { return steps_.size() / 256; }

private:
    void buildRuns();

    std::vector<Step> steps_;  // 256 per state
    std::vector<Run> runs_;    // 1 << runBits
};

}  // namespace kitfiles
