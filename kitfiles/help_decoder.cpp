#include "kitfiles/help_decoder.h"

#include <algorithm>
#include <utility>

namespace kitfiles {

namespace {

std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::size_t innerAt(int node) { return static_cast<std::size_t>(node - helpLeafCount); }

}  // namespace

std::optional<HelpDecoder> HelpDecoder::fromTable(int nodeCount, int root,
                                                  std::span<const std::uint8_t> entries) {
    if (nodeCount <= helpLeafCount || nodeCount > helpMaxNodes) return std::nullopt;
    if (root < helpLeafCount || root >= nodeCount) return std::nullopt;
    const auto innerCount = static_cast<std::size_t>(nodeCount - helpLeafCount);
    if (entries.size() < innerCount * helpEntryBytes) return std::nullopt;
    HelpDecoder decoder;
    decoder.inner_.resize(innerCount);
    for (std::size_t i = 0; i < innerCount; ++i)
        decoder.inner_[i] = {word(entries, i * helpEntryBytes), word(entries, i * helpEntryBytes + 2)};
    if (!decoder.findStates(nodeCount, root)) return std::nullopt;
    return decoder;
}

void HelpDecoder::makeTables() const {
    // Zeroed entries stand for "not worked out yet". Made when the first text
    // is decoded, not when the file is opened: the pages they take are not
    // touched on the way to the program's first frame.
    // Value-initialised, so zeroed in one go rather than entry by entry.
    steps_ = std::make_unique<Step[]>(stateNodes_.size() * 256);
    runs_ = std::make_unique<RunTable>();
}

// One walk over the tree checks that every inner node reachable from the root
// is reached exactly once and names only nodes inside the tree, and finds the
// states: the inner nodes met a whole number of bytes below the root, the
// root first.
bool HelpDecoder::findStates(int nodeCount, int root) {
    stateOf_.assign(inner_.size(), 0);
    std::vector<bool> seen(inner_.size(), false);
    std::vector<std::pair<int, int>> pending{{root, 0}};  // node, depth
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (node < helpLeafCount) continue;
        if (node >= nodeCount || seen[innerAt(node)]) return false;
        seen[innerAt(node)] = true;
        if (depth % 8 == 0) {
            stateOf_[innerAt(node)] = static_cast<std::uint16_t>(stateNodes_.size());
            stateNodes_.push_back(static_cast<std::uint16_t>(node));
        }
        const Inner& at = inner_[innerAt(node)];
        pending.emplace_back(at.zero, depth + 1);
        pending.emplace_back(at.one, depth + 1);
    }
    return true;
}

HelpDecoder::Step HelpDecoder::walkStep(std::uint16_t state, std::uint8_t nextBits) const {
    int node = stateNodes_[state];
    for (int bit = 1; bit <= 8; ++bit) {
        const Inner& at = inner_[innerAt(node)];
        node = (nextBits >> (8 - bit)) & 1 ? at.one : at.zero;
        if (node < helpLeafCount)
            return {static_cast<std::uint16_t>(node), static_cast<std::uint8_t>(bit), true};
    }
    // Eight bits below a state is a state again.
    return {stateOf_[innerAt(node)], 8, false};
}

HelpDecoder::Run HelpDecoder::walkRun(std::uint32_t value) const {
    Run run{};
    std::uint16_t state = rootState;
    int used = 0;  // bits of value taken by whole characters and the walk
    int taken = 0;
    int count = 0, shown = 0;
    bool plain = true, endsLine = false;
    // The state tables walk a byte at a time; here bits are fed from the
    // run's value, padded with zeros, and only whole codes within it count.
    // What is found is kept in locals and written to the run once.
    while (count < runLength && taken < runBits) {
        const int left = runBits - taken;
        const auto next = static_cast<std::uint8_t>(((value << 8) >> (left & 15)) & 0xFF);
        const Step& s = step(state, next);
        const int bits = s.bits;
        if (bits > left) break;
        taken += bits;
        if (!s.leaf) {
            state = s.value;
            continue;
        }
        const auto c = static_cast<std::uint8_t>(s.value);
        run.bytes[count++] = c;
        used = taken;
        state = rootState;
        if (c == '\r') {
            plain = false;
            continue;
        }
        if (c == '\n' || c == '\0') plain = false;
        run.shown[shown++] = c == '\0' ? ' ' : c;
        if (c == '\n') {
            endsLine = true;
            break;
        }
    }
    run.count = static_cast<std::uint8_t>(count);
    run.bits = static_cast<std::uint8_t>(used);
    run.plain = plain;
    run.known = true;
    run.shownCount = static_cast<std::uint8_t>(shown);
    run.endsLine = endsLine;
    return run;
}

std::size_t HelpDecoder::entriesWorkedOut() const {
    if (!steps_) return 0;
    const std::span<const Step> steps(steps_.get(), stateNodes_.size() * 256);
    const std::span<const Run> runs(runs_->entries);
    const auto stepsKnown = std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.bits != 0; });
    const auto runsKnown = std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.known; });
    return static_cast<std::size_t>(stepsKnown + runsKnown);
}

}  // namespace kitfiles
