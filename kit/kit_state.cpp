// The run's one record of the kit.
#include "kit/kit_state.h"

namespace kit {

KitState& state() {
    static KitState st;
    return st;
}

Terminal* activeTerminal() { return state().started ? state().terminal : nullptr; }

}  // namespace kit
