#pragma once
// Where a list keeps its nodes and the texts it copied: a few large blocks
// in place of two heap blocks for every entry, so that a list of a million
// names costs tens of bytes a name and is given back in a few frees. The
// list still claims every node and text from the fallible heap (heapClaim),
// so running out happens at the same requests with the same messages.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace disks {

struct SelectionNode;

class SelectionStore {
public:
    // Room for a node, zeroed; throws std::bad_alloc when there is none.
    SelectionNode* newNode();
    void dropNode(SelectionNode* node) noexcept;
    // A null-terminated copy; throws std::bad_alloc when there is no room.
    char* copyText(std::string_view text);
    // Every node and text given back at once.
    void clear() noexcept;

private:
    std::vector<std::unique_ptr<SelectionNode[]>> nodeBlocks_;
    std::size_t nodesLeft_ = 0;
    SelectionNode* freeNodes_ = nullptr;  // dropped nodes, chained by next
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    std::size_t textLeft_ = 0;
    char* textAt_ = nullptr;
};

}  // namespace disks
