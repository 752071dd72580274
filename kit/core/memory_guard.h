#pragma once
// Running out of memory: the kit's one handling of it, and the guard its
// surface and every delivered message run inside (kit/core/memory_guard.cpp).
#include <new>

namespace kit {

// The kit ran out of memory: close everything, tell the user, end the run.
// Throws nothing, even when there is no memory left to tell it with. The
// telling is the dialogs' (kit/dialogs/oom.cpp), reached through its hook;
// before the kit has started the run only closes.
void outOfMemory() noexcept;

// Memory taken outside the fallible heap (texts, lists, queues) fails by
// throwing std::bad_alloc. The kit's surface and every message it delivers
// run inside this guard, so such a failure ends in the same out-of-memory
// handling as a failing heap block: what was taken below is released as the
// stack unwinds (everything owns its memory), the user is told, and the call
// reports failure the ordinary way. No exception crosses a window procedure's
// caller, so program code sees only results, as it expects.
template <typename R, typename F>
R guardMemory(R failed, F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        outOfMemory();
        return failed;
    }
}

template <typename F>
void guardMemory(F&& body) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

}  // namespace kit
