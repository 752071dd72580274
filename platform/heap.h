#pragma once
// The program's fallible heap. Every buffer the program takes comes from
// here, so tests can make the Nth request fail and check each release path.
#include <cstddef>
#include <new>
#include <utility>

namespace platform {

// Low level: nullptr when the request fails (for real or by injection).
void* heapAllocate(std::size_t bytes, bool zeroFill);
void heapRelease(void* block) noexcept;

// A claim: counted and failed exactly like a request for a block, and
// outstanding until given back, for memory that its owner keeps in a larger
// store of its own. False when the request fails.
bool heapClaim() noexcept;
void heapUnclaim(long claims = 1) noexcept;

// A claim that goes back when it goes out of scope, unless it was kept.
class HeapClaim {
public:
    HeapClaim() : held_(heapClaim()) {}
    HeapClaim(const HeapClaim&) = delete;
    HeapClaim& operator=(const HeapClaim&) = delete;
    ~HeapClaim() {
        if (held_) heapUnclaim();
    }
    explicit operator bool() const { return held_; }
    // Its new owner gives it back.
    void keep() { held_ = false; }

private:
    bool held_;
};

// Test hooks. heapFailAt(n): the n-th request from now fails (1 = the next);
// 0 switches injection off. heapFailFrom(n): the n-th and every later request
// fails. heapOutstanding(): blocks taken and not yet released.
void heapFailAt(int nth);
void heapFailFrom(int nth);
long heapOutstanding();
long heapRequests();

// A byte buffer from the heap, released exactly once by its owner.
class HeapBlock {
public:
    HeapBlock() = default;
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    HeapBlock(HeapBlock&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    HeapBlock& operator=(HeapBlock&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~HeapBlock() { reset(); }

    explicit operator bool() const { return data_ != nullptr; }
    char* get() const { return data_; }
    std::size_t size() const { return size_; }
    void reset() noexcept {
        if (data_) heapRelease(data_);
        data_ = nullptr;
        size_ = 0;
    }
    // Hands the buffer over to an owner that releases it with heapRelease.
    char* release() noexcept {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }
    static HeapBlock adopt(char* data, std::size_t size) {
        HeapBlock b;
        b.data_ = data;
        b.size_ = size;
        return b;
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Empty block when the request fails.
HeapBlock heapTake(std::size_t bytes, bool zeroFill = false);

// Typed records on the fallible heap (list records, list nodes).
template <typename T, typename... Args>
T* heapNew(Args&&... args) {
    void* p = heapAllocate(sizeof(T), true);
    if (!p) return nullptr;
    return ::new (p) T(std::forward<Args>(args)...);
}

template <typename T>
void heapDelete(T* p) noexcept {
    if (!p) return;
    p->~T();
    heapRelease(p);
}

}  // namespace platform

#include <memory>
namespace platform {
template <typename T>
struct HeapDeleter {
    void operator()(T* p) const noexcept { heapDelete(p); }
};
// A record on the fallible heap with one owner.
template <typename T>
using HeapPtr = std::unique_ptr<T, HeapDeleter<T>>;
}  // namespace platform
