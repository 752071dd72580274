/*
 * Wraps malloc and free with two counters, one of requests made and one of blocks and claims still
 * held, so that a chosen request can be made to fail. Blocks and claims share both counters, so an
 * injected failure can hit either kind.
 */
#include "platform/heap.h"

#include <cstdlib>

namespace platform {

namespace {

// Injection state: requests are numbered from 1 in the order they arrive.
struct HeapState {
    long requests = 0;
    long outstanding = 0;
    long failNumber = 0;  // 0: no injected failure
    bool failOnwards = false;
};

HeapState& state() {
    static HeapState s;
    return s;
}

bool injectedFailure(const HeapState& s) {
    if (s.failNumber == 0) return false;
    return s.failOnwards ? s.requests >= s.failNumber : s.requests == s.failNumber;
}

}  // namespace

void* heapAllocate(std::size_t bytes, bool zeroFill) {
    HeapState& s = state();
    // Counted before the check, and counted even when it fails, so request numbers keep advancing.
    ++s.requests;
    if (injectedFailure(s)) return nullptr;
    // A zero-byte request still yields a distinct block that must be released.
    const std::size_t size = bytes == 0 ? 1 : bytes;
    void* block = zeroFill ? std::calloc(1, size) : std::malloc(size);
    if (block) ++s.outstanding;
    return block;
}

void heapRelease(void* block) noexcept {
    if (!block) return;
    std::free(block);
    --state().outstanding;
}

bool heapClaim() noexcept {
    HeapState& s = state();
    ++s.requests;
    if (injectedFailure(s)) return false;
    ++s.outstanding;
    return true;
}

void heapUnclaim(long claims) noexcept { state().outstanding -= claims; }

void heapFailAt(int nth) {
    HeapState& s = state();
    // After 7 requests, nth = 1 stores 8, the number the next request will get.
    s.failNumber = nth > 0 ? s.requests + nth : 0;
    s.failOnwards = false;
}

void heapFailFrom(int nth) {
    HeapState& s = state();
    s.failNumber = nth > 0 ? s.requests + nth : 0;
    s.failOnwards = nth > 0;
}

long heapOutstanding() { return state().outstanding; }
long heapRequests() { return state().requests; }

HeapBlock heapTake(std::size_t bytes, bool zeroFill) {
    void* block = heapAllocate(bytes, zeroFill);
    if (!block) return {};
    // The block records the size asked for: a zero-byte request gives size 0 but still tests true.
    return HeapBlock::adopt(static_cast<char*>(block), bytes);
}

}  // namespace platform
