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
    decoder.buildRuns();
    return decoder;
}

void HelpDecoder::buildRuns() {
    runs_.assign(std::size_t{1} << runBits, Run{});
    for (std::uint32_t value = 0; value < runs_.size(); ++value) {
        Run& run = runs_[value];
        run.plain = true;
        std::uint16_t state = rootState;
        int used = 0;  // bits of value taken by whole characters and the walk
        int taken = 0;
        // The state tables walk a byte at a time; here bits are fed from the
        // run's value, padded with zeros, and only whole codes within it count.
        while (run.count < runLength) {
            const int left = runBits - taken;
            if (left <= 0) break;
            const auto next = static_cast<std::uint8_t>(((value << 8) >> (runBits - taken)) & 0xFF);
            const Step& s = step(state, next);
            if (s.bits > left) break;
            taken += s.bits;
            if (!s.leaf) {
                state = s.value;
                continue;
            }
            const auto c = static_cast<std::uint8_t>(s.value);
            run.bytes[run.count++] = c;
            used = taken;
            state = rootState;
            if (c == '\n' || c == '\r' || c == '\0') run.plain = false;
            if (c == '\n') break;
        }
        run.bits = static_cast<std::uint8_t>(used);
    }
}

}  // namespace kitfiles
