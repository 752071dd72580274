/*
 * Hands out list nodes and copied texts from blocks it owns, adding another block when the newest
 * runs short, so pointers given out stay valid while the list grows. Dropped nodes are used again
 * first; text bytes come back only with clear(), which ends every node and text at once.
 */
#include "disks/selection_store.h"

#include <algorithm>
#include <cstring>

#include "disks/selection_list.h"

namespace disks {

namespace {

// Blocks grow with the list: a short list takes little, a long one few blocks.
constexpr std::size_t firstNodes = 16, mostNodes = 64 * 1024;
constexpr std::size_t firstTextBytes = 1024, mostTextBytes = 1024 * 1024;

std::size_t grown(std::size_t blocks, std::size_t first, std::size_t most) {
    // Doubles with each block up to the limit: nodes go 16, 32, 64 and stay at 65536 from the
    // thirteenth block on. The inner cap keeps the shift in range.
    return std::min(most, first << std::min<std::size_t>(blocks, 16));
}

}  // namespace

SelectionNode* SelectionStore::newNode() {
    if (freeNodes_) {
        SelectionNode* node = std::exchange(freeNodes_, freeNodes_->next);
        *node = SelectionNode{};
        return node;
    }
    if (nodesLeft_ == 0) {
        const std::size_t count = grown(nodeBlocks_.size(), firstNodes, mostNodes);
        nodeBlocks_.reserve(nodeBlocks_.size() + 1);
        nodeBlocks_.push_back(std::make_unique<SelectionNode[]>(count));
        nodesLeft_ = count;
    }
    // The newest block is already counted, so minus one gives its size again. In a block of 16,
    // nodesLeft_ 16 yields index 0, then 15 yields index 1.
    const std::size_t count = grown(nodeBlocks_.size() - 1, firstNodes, mostNodes);
    return &nodeBlocks_.back()[count - nodesLeft_--];
}

void SelectionStore::dropNode(SelectionNode* node) noexcept {
    node->next = freeNodes_;
    freeNodes_ = node;
}

char* SelectionStore::copyText(std::string_view text) {
    const std::size_t size = text.size() + 1;
    if (size > textLeft_) {
        // A text too long for the usual block gets one of its own size; the rest of the previous
        // block stays unused.
        const std::size_t bytes = std::max(size, grown(textBlocks_.size(), firstTextBytes, mostTextBytes));
        textBlocks_.reserve(textBlocks_.size() + 1);
        textBlocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        textAt_ = textBlocks_.back().get();
        textLeft_ = bytes;
    }
    char* copy = textAt_;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    textAt_ += size;
    textLeft_ -= size;
    return copy;
}

void SelectionStore::clear() noexcept {
    nodeBlocks_.clear();
    nodeBlocks_.shrink_to_fit();
    textBlocks_.clear();
    textBlocks_.shrink_to_fit();
    nodesLeft_ = textLeft_ = 0;
    freeNodes_ = nullptr;
    textAt_ = nullptr;
}

}  // namespace disks
