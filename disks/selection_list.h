#pragma once
// The program's doubly linked list of heap texts with one cursor.
#include "platform/heap.h"

struct SelectionNode {
    char* text = nullptr;           // owned, from the heap
    SelectionNode* prev = nullptr;
    SelectionNode* next = nullptr;
};

struct SelectionList {
    SelectionNode* head = nullptr;
    SelectionNode* tail = nullptr;
    SelectionNode* current = nullptr;
    ~SelectionList();
};

void listInit(SelectionList* list);
// Takes over text when it returns 1 (text is then empty); 0 when no node could
// be had, and the text stays the caller's.
int listAppend(SelectionList* list, platform::HeapBlock& text);
const char* listFirst(SelectionList* list);
const char* listLast(SelectionList* list);
const char* listNext(SelectionList* list);
const char* listPrevious(SelectionList* list);
int listDeleteCurrent(SelectionList* list);
int listIsEmpty(const SelectionList* list);
void listFreeAll(SelectionList* list);
