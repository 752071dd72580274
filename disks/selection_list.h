#pragma once
// The program's doubly linked list of heap texts with one cursor.
#include <string_view>

#include "disks/selection_store.h"
#include "platform/heap.h"

namespace disks {

struct SelectionNode {
    char* text = nullptr;           // owned: a heap block, or in the list's store
    SelectionNode* prev = nullptr;
    SelectionNode* next = nullptr;
    bool storedText = false;        // the text is in the list's store
};

struct SelectionList {
    SelectionNode* head = nullptr;
    SelectionNode* tail = nullptr;
    SelectionNode* current = nullptr;
    SelectionStore store;           // the nodes, and the texts the list copied
    ~SelectionList();
};

void listInit(SelectionList* list);
// Takes over text when it returns 1 (text is then empty); 0 when no node could
// be had, and the text stays the caller's.
int listAppend(SelectionList* list, platform::HeapBlock& text);
// Appends a copy of text kept in the list's store. The caller has claimed the
// text from the heap (heapClaim); the list takes the claim over when it
// returns 1, and 0 when no node could be had (the claim stays the caller's).
int listAppendCopy(SelectionList* list, std::string_view text);
const char* listFirst(SelectionList* list);
const char* listLast(SelectionList* list);
const char* listNext(SelectionList* list);
const char* listPrevious(SelectionList* list);
int listDeleteCurrent(SelectionList* list);
int listIsEmpty(const SelectionList* list);
void listFreeAll(SelectionList* list);

}  // namespace disks
