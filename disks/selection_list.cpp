#include "disks/selection_list.h"

namespace disks {

namespace {

// A node and its text go back together, text first.
void releaseNode(SelectionList* list, SelectionNode* node) noexcept {
    if (node->storedText) platform::heapUnclaim();
    else if (node->text) platform::heapRelease(node->text);
    platform::heapUnclaim();
    list->store.dropNode(node);
}

// A node from the list's store, claimed from the heap; nullptr when the
// claim fails.
SelectionNode* claimNode(SelectionList* list) {
    SelectionNode* node = list->store.newNode();
    if (platform::heapClaim()) return node;
    list->store.dropNode(node);
    return nullptr;
}

void link(SelectionList* list, SelectionNode* node) noexcept {
    if (listIsEmpty(list)) {
        list->head = node;
    } else {
        node->prev = list->tail;
        list->tail->next = node;
    }
    list->tail = node;
    list->current = node;
}

}  // namespace

SelectionList::~SelectionList() { listFreeAll(this); }

void listInit(SelectionList* list) {
    list->head = nullptr;
    list->tail = nullptr;
    list->current = nullptr;
}

int listAppend(SelectionList* list, platform::HeapBlock& text) {
    SelectionNode* node = claimNode(list);
    if (!node) return 0;  // the text stays with the caller
    node->text = text.release();
    link(list, node);
    return 1;
}

int listAppendCopy(SelectionList* list, std::string_view text) {
    SelectionNode* node = list->store.newNode();
    node->text = list->store.copyText(text);
    node->storedText = true;
    // Claimed only once the memory is had, so a failure leaves no claim.
    if (!platform::heapClaim()) {
        list->store.dropNode(node);  // the copy's bytes stay unused in the store
        return 0;
    }
    link(list, node);
    return 1;
}

const char* listFirst(SelectionList* list) {
    if (listIsEmpty(list)) return nullptr;
    list->current = list->head;
    return list->current->text;
}

const char* listLast(SelectionList* list) {
    if (!list->tail) return nullptr;
    list->current = list->tail;
    return list->current->text;
}

// Running off the end clears the cursor: a finished walk stays finished
// until it is started again with listFirst or listLast.
const char* listNext(SelectionList* list) {
    if (listIsEmpty(list) || !list->current) return nullptr;
    list->current = list->current->next;
    return list->current ? list->current->text : nullptr;
}

// Running off the front keeps the cursor on the first entry.
const char* listPrevious(SelectionList* list) {
    if (listIsEmpty(list) || !list->current) return nullptr;
    if (!list->current->prev) return nullptr;
    list->current = list->current->prev;
    return list->current->text;
}

int listDeleteCurrent(SelectionList* list) {
    SelectionNode* gone = list->current;
    if (listIsEmpty(list) || !gone) return 0;
    if (list->head == list->tail) {
        releaseNode(list, gone);
        listInit(list);
        return 0;
    }
    if (gone == list->head) {
        list->current = gone->next;
        list->current->prev = nullptr;
        list->head = list->current;
    } else if (gone == list->tail) {
        list->current = gone->prev;
        list->current->next = nullptr;
        list->tail = list->current;
    } else {
        gone->prev->next = gone->next;
        gone->next->prev = gone->prev;
        list->current = gone->next;
    }
    releaseNode(list, gone);
    return list->current ? 1 : 0;
}

int listIsEmpty(const SelectionList* list) { return list->head == nullptr ? 1 : 0; }

void listFreeAll(SelectionList* list) {
    long claims = 0;
    for (SelectionNode* node = list->head; node; node = node->next) {
        if (node->storedText) ++claims;
        else if (node->text) platform::heapRelease(node->text);
        ++claims;
    }
    platform::heapUnclaim(claims);
    list->store.clear();
    listInit(list);
}

}  // namespace disks
