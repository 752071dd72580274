#pragma once
// The compressed help file's code tree, turned into lookup tables that decode
// up to a byte of input per step instead of walking the tree bit by bit.
// Each table entry is worked out the first time it is asked for, so a small
// file pays for the entries its text uses and not for whole tables.
#include <cstddef>
#include <cstdint>
#include <memory>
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
        std::uint8_t bits;    // bits used, 1-8 (0: not worked out yet)
        bool leaf;            // value is a byte value
    };
    static constexpr std::uint16_t rootState = 0;
    // Several characters at once from the root: the next runBits bits hold
    // the codes of `count` whole characters (0: the first code is longer),
    // using `bits` of them. A run stops after a line end.
    static constexpr int runBits = 12;
    static constexpr int runLength = 4;
    static constexpr std::size_t runCount = std::size_t{1} << runBits;
    struct Run {
        std::uint8_t bytes[runLength];
        std::uint8_t count;
        std::uint8_t bits;
        bool plain;  // no line end, carriage return or NUL among them
        bool known;  // worked out already
        // The characters as a line shows them: carriage returns dropped, a
        // NUL as a blank, a line end kept (it can only be the last).
        std::uint8_t shown[runLength];
        std::uint8_t shownCount;
        bool endsLine;
    };

    // From the header's node count and root and the node table's bytes. None
    // when the root is no inner node, a reachable node number lies outside
    // the tree, or an inner node is reached twice (a loop or a shared branch).
    static std::optional<HelpDecoder> fromTable(int nodeCount, int root,
                                                std::span<const std::uint8_t> entries);

    // The tables, empty until the first text is decoded; step, run and
    // learnRun need them made.
    void prepareTables() const {
        if (!steps_) makeTables();
    }

    const Step& step(std::uint16_t state, std::uint8_t nextBits) const {
        Step& s = steps_[(static_cast<std::size_t>(state) << 8) | nextBits];
        if (s.bits == 0) s = walkStep(state, nextBits);
        return s;
    }
    // The run as far as it is worked out. One that is not yet has count 0,
    // which sends the caller the character-by-character way; there it calls
    // learnRun, so the fast way pays no check.
    const Run& run(std::uint32_t nextBits) const { return runs_->entries[nextBits]; }
    // The whole run table, for a loop that looks up one run after another
    // without going through the decoder each time.
    struct RunTable {
        Run entries[runCount];
    };
    const RunTable& runTable() const { return *runs_; }
    // Works the run out; false when it was known already.
    bool learnRun(std::uint32_t nextBits) const {
        Run& r = runs_->entries[nextBits];
        if (r.known) return false;
        r = walkRun(nextBits);
        return true;
    }
    std::size_t states() const { return stateNodes_.size(); }
    // How many entries of both tables have been worked out (tests: the
    // set-up follows the text, not the tables' size).
    std::size_t entriesWorkedOut() const;

private:
    struct Inner {
        std::uint16_t one, zero;
    };
    bool findStates(int nodeCount, int root);
    void makeTables() const;
    Step walkStep(std::uint16_t state, std::uint8_t nextBits) const;
    Run walkRun(std::uint32_t nextBits) const;

    std::vector<Inner> inner_;               // node 256 first
    std::vector<std::uint16_t> stateNodes_;  // the node each state stands at
    std::vector<std::uint16_t> stateOf_;     // per inner node: its state, if it is one
    // Filled as entries are first asked for: a cache, so a const decoder
    // (shared by every reader of the run) still fills it.
    mutable std::unique_ptr<Step[]> steps_;  // 256 per state
    mutable std::unique_ptr<RunTable> runs_;
};

}  // namespace kitfiles
