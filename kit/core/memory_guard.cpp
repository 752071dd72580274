// Running out of memory reaches the dialogs' notice through its hook.
#include "kit/core/memory_guard.h"

#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"

namespace kit {

void outOfMemory() noexcept {
    if (const auto hook = upwardHooks().outOfMemory) hook();
    else state().closing = true;
}

}  // namespace kit
