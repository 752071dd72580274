#include "disks/selection_list.h"

namespace {

// A node and its text go back to the heap together, text first.
void releaseNode(SelectionNode* node) noexcept {
    if (node->text) platform::heapRelease(node->text);
    platform::heapDelete(node);
}

}  // namespace

SelectionList::~SelectionList() { listFreeAll(this); }

void listInit(SelectionList* list) {
    list->head = nullptr;
    list->tail = nullptr;
    list->current = nullptr;
}

int listAppend(SelectionList* list, platform::HeapBlock& text) {
    SelectionNode* node = platform::heapNew<SelectionNode>();
    if (!node) return 0;  // the text stays with the caller
    node->text = text.release();
    if (listIsEmpty(list)) {
        list->head = node;
    } else {
        node->prev = list->tail;
        list->tail->next = node;
    }
    list->tail = node;
    list->current = node;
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
        releaseNode(gone);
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
    releaseNode(gone);
    return list->current ? 1 : 0;
}

int listIsEmpty(const SelectionList* list) { return list->head == nullptr ? 1 : 0; }

void listFreeAll(SelectionList* list) {
    SelectionNode* node = list->head;
    while (node) {
        SelectionNode* next = node->next;
        releaseNode(node);
        node = next;
    }
    listInit(list);
}
