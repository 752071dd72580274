/*
 * Keeps one process-wide set of display facts, at the struct's defaults until replaced; the height
 * rule reads the current set at each call.
 */
#include "platform/display.h"

namespace platform {

namespace {
DisplayFacts& facts() {
    static DisplayFacts f;
    return f;
}
}  // namespace

void setDisplayFacts(const DisplayFacts& newFacts) { facts() = newFacts; }

const DisplayFacts& displayFacts() { return facts(); }

int screenHeightByRule() {
    const DisplayFacts& f = facts();
    const bool egaOrVga = f.adapter == Adapter::EGA || f.adapter == Adapter::VGA;
    return egaOrVga ? f.rows : 25;
}

}  // namespace platform
