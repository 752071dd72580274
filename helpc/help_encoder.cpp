#include "helpc/help_encoder.h"

#include <array>
#include <cstdint>
#include <queue>
#include <vector>

namespace helpc {

namespace {

constexpr int leafCount = 256;
constexpr int lineEnd = '\n';

struct Inner {
    int one, zero;
};

struct Tree {
    std::vector<Inner> inner;  // node leafCount + i
    int root = leafCount;
};

// Ties broken by node number, so the same text always gives the same file.
Tree buildTree(const std::array<std::uint64_t, leafCount>& counts) {
    using Entry = std::pair<std::uint64_t, int>;  // weight, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (int value = 0; value < leafCount; ++value)
        if (counts[static_cast<std::size_t>(value)] > 0) queue.emplace(counts[static_cast<std::size_t>(value)], value);
    Tree tree;
    if (queue.size() < 2) {
        // The root must be an inner node: one byte value takes the 1 bit, and
        // the 0 bit goes to another value that is never written (nor a line
        // end, so zero padding decodes to no line).
        const int only = queue.empty() ? 'a' : queue.top().second;
        const int other = only == 'a' ? 'b' : 'a';
        tree.inner.push_back({only, other});
        return tree;
    }
    while (queue.size() > 1) {
        const Entry a = queue.top();
        queue.pop();
        const Entry b = queue.top();
        queue.pop();
        tree.inner.push_back({a.second, b.second});
        const int node = leafCount + static_cast<int>(tree.inner.size()) - 1;
        queue.emplace(a.first + b.first, node);
    }
    tree.root = queue.top().second;
    return tree;
}

using Code = std::vector<bool>;  // most significant bit first

void collectCodes(const Tree& tree, int node, Code& path, std::array<Code, leafCount>& codes) {
    if (node < leafCount) {
        if (codes[static_cast<std::size_t>(node)].empty()) codes[static_cast<std::size_t>(node)] = path;
        return;
    }
    const Inner& at = tree.inner[static_cast<std::size_t>(node - leafCount)];
    path.push_back(true);
    collectCodes(tree, at.one, path, codes);
    path.back() = false;
    collectCodes(tree, at.zero, path, codes);
    path.pop_back();
}

class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void put(bool bit) {
        current_ = static_cast<std::uint8_t>((current_ << 1) | (bit ? 1 : 0));
        if (++used_ == 8) flushByte();
    }
    int spare() const { return used_ == 0 ? 0 : 8 - used_; }

private:
    void flushByte() {
        out_ += static_cast<char>(current_);
        current_ = 0;
        used_ = 0;
    }
    std::string& out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// Bits that fill the last byte: a walk from the root that never steps onto
// the line end's leaf, starting over whenever it reaches another leaf.
void padLastByte(const Tree& tree, BitWriter& bits) {
    int node = tree.root;
    while (bits.spare() > 0) {
        if (node < leafCount) node = tree.root;
        const Inner& at = tree.inner[static_cast<std::size_t>(node - leafCount)];
        const bool one = at.zero == lineEnd;
        bits.put(one);
        node = one ? at.one : at.zero;
    }
}

void putWord(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string encodeHelpText(std::string_view text) {
    std::array<std::uint64_t, leafCount> counts{};
    for (char c : text) ++counts[static_cast<unsigned char>(c)];
    const Tree tree = buildTree(counts);

    std::string out;
    putWord(out, 0);  // the word readers skip
    putWord(out, leafCount + static_cast<int>(tree.inner.size()));
    putWord(out, tree.root);
    for (const Inner& node : tree.inner) {
        putWord(out, node.one);
        putWord(out, node.zero);
    }
    std::array<Code, leafCount> codes;
    Code path;
    collectCodes(tree, tree.root, path, codes);
    BitWriter bits(out);
    for (char c : text)
        for (bool bit : codes[static_cast<unsigned char>(c)]) bits.put(bit);
    padLastByte(tree, bits);
    return out;
}

}  // namespace helpc
