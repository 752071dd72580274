#include "kitfiles/help_decoder.h"

#include <array>

namespace kitfiles {

namespace {

struct Inner {
    std::uint16_t one, zero;
};

std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Every inner node reachable from the root is reached exactly once and names
// only nodes inside the tree.
bool isSoundTree(const std::vector<Inner>& inner, int nodeCount, int root) {
    std::vector<bool> seen(inner.size(), false);
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const int node = pending.back();
        pending.pop_back();
        if (node < helpLeafCount) continue;
        if (node >= nodeCount) return false;
        const auto at = static_cast<std::size_t>(node - helpLeafCount);
        if (seen[at]) return false;
        seen[at] = true;
        pending.push_back(inner[at].one);
        pending.push_back(inner[at].zero);
    }
    return true;
}

}  // namespace

std::optional<HelpDecoder> HelpDecoder::fromTable(int nodeCount, int root,
                                                  std::span<const std::uint8_t> entries) {
    if (nodeCount <= helpLeafCount || nodeCount > helpMaxNodes) return std::nullopt;
    if (root < helpLeafCount || root >= nodeCount) return std::nullopt;
    const auto innerCount = static_cast<std::size_t>(nodeCount - helpLeafCount);
    if (entries.size() < innerCount * helpEntryBytes) return std::nullopt;
    std::vector<Inner> inner(innerCount);
    for (std::size_t i = 0; i < innerCount; ++i)
        inner[i] = {word(entries, i * helpEntryBytes), word(entries, i * helpEntryBytes + 2)};
    if (!isSoundTree(inner, nodeCount, root)) return std::nullopt;

    // States are the inner nodes met at a whole number of bytes below the
    // root; each gets its 256 steps, found by walking the tree once per value.
    HelpDecoder decoder;
    std::array<int, helpMaxNodes> stateOf{};
    stateOf.fill(-1);
    std::vector<int> stateNodes{root};
    stateOf[static_cast<std::size_t>(root)] = 0;
    for (std::size_t s = 0; s < stateNodes.size(); ++s) {
        for (int value = 0; value < 256; ++value) {
            int node = stateNodes[s];
            Step step{0, 8, false};
            for (int bit = 1; bit <= 8; ++bit) {
                const Inner& at = inner[static_cast<std::size_t>(node - helpLeafCount)];
                node = (value >> (8 - bit)) & 1 ? at.one : at.zero;
                if (node < helpLeafCount) {
                    step = {static_cast<std::uint16_t>(node), static_cast<std::uint8_t>(bit), true};
                    break;
                }
            }
            if (!step.leaf) {
                int& state = stateOf[static_cast<std::size_t>(node)];
                if (state < 0) {
                    state = static_cast<int>(stateNodes.size());
                    stateNodes.push_back(node);
                }
                step.value = static_cast<std::uint16_t>(state);
            }
            decoder.steps_.push_back(step);
        }
    }
    return decoder;
}

}  // namespace kitfiles
