#include "helpc/help_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <queue>
#include <vector>

namespace helpc {

namespace {

constexpr int leafCount = 256;
constexpr int lineEnd = '\n';
constexpr std::size_t helpHeaderSize = 6;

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

// A code, most significant bit first, in pieces the writer takes whole. A
// tree over 256 values is at most 255 deep.
struct Code {
    static constexpr int pieceBits = 56;
    std::array<std::uint64_t, 5> pieces{};  // pieceBits each, the last fewer
    int length = 0;                         // 0: none yet

    void push(bool bit) {
        std::uint64_t& piece = pieces[static_cast<std::size_t>(length / pieceBits)];
        piece = (piece << 1) | (bit ? 1 : 0);
        ++length;
    }
    void pop() {
        --length;
        pieces[static_cast<std::size_t>(length / pieceBits)] >>= 1;
    }
};

void collectCodes(const Tree& tree, int node, Code& path, std::array<Code, leafCount>& codes) {
    if (node < leafCount) {
        if (codes[static_cast<std::size_t>(node)].length == 0) codes[static_cast<std::size_t>(node)] = path;
        return;
    }
    const Inner& at = tree.inner[static_cast<std::size_t>(node - leafCount)];
    path.push(true);
    collectCodes(tree, at.one, path, codes);
    path.pop();
    path.push(false);
    collectCodes(tree, at.zero, path, codes);
    path.pop();
}

// Whole bytes go out as soon as they are complete; fewer than 8 bits wait.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // The low count bits of value, most significant first; count <= 56.
    void put(std::uint64_t value, int count) {
        held_ = (held_ << count) | value;
        used_ += count;
        while (used_ >= 8) {
            used_ -= 8;
            out_ += static_cast<char>((held_ >> used_) & 0xFF);
        }
        held_ &= (std::uint64_t{1} << used_) - 1;
    }
    void put(bool bit) { put(bit ? 1 : 0, 1); }
    void put(const Code& code) {
        for (int from = 0, piece = 0; from < code.length; from += Code::pieceBits, ++piece)
            put(code.pieces[static_cast<std::size_t>(piece)], std::min(Code::pieceBits, code.length - from));
    }
    int spare() const { return used_ == 0 ? 0 : 8 - used_; }

private:
    std::string& out_;
    std::uint64_t held_ = 0;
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
    out.reserve(helpHeaderSize + 4 * tree.inner.size() + text.size());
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
    for (char c : text) bits.put(codes[static_cast<unsigned char>(c)]);
    padLastByte(tree, bits);
    return out;
}

}  // namespace helpc
