// The run's one record of the kit.
#include "kit/core/kit_state.h"

#include "platform/display.h"

namespace kit {

KitState& state() {
    static KitState st;
    return st;
}

Terminal* activeTerminal() { return state().started ? state().terminal : nullptr; }

void learnScreenSize(const Terminal& term) { state().size = ScreenSize{term.columns(), term.rows()}; }

const ScreenSize& screenSize() { return state().size; }

int screenHeightByRule() {
    // The adapter does not change while the program runs; the rows do.
    const auto adapter = platform::displayFacts().adapter;
    const bool egaOrVga = adapter == platform::Adapter::EGA || adapter == platform::Adapter::VGA;
    return egaOrVga ? screenSize().rows : 25;
}

}  // namespace kit
