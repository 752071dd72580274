#pragma once
// The out-of-memory notice (kit/dialogs/oom.cpp), which start-up sets as the
// hook kit/core/memory_guard.h's outOfMemory calls.
namespace kit {

// Closes everything, tells the user, ends the run. Throws nothing, even when
// there is no memory left to tell it with.
void showOutOfMemory() noexcept;

}  // namespace kit
