// The run's one record of the kit.
#include "kit/core/kit_state.h"

#include "kit/runtime.h"
#include "platform/display.h"
#include "platform/self_path.h"

namespace kit {
namespace {

// Works on the shared KitState: drops queued messages, tells whether the terminal is in use, keeps
// the screen size and finds the program's path. A path set by overrideProgramPath is held here,
// outside that record, and wins over the first argument until it is set to empty.
std::string chosenProgramPath;

}  // namespace

void purgeMessages(const Window* wnd) {
    auto& queue = state().queue;
    // Matched by address alone, so this must run before the window's memory can be reused for
    // another.
    if (!queue.empty()) std::erase_if(queue, [wnd](const PostedMessage& m) { return m.wnd == wnd; });
}

Terminal* activeTerminal() { return state().started ? state().terminal : nullptr; }

void learnScreenSize(const Terminal& term) {
    state().size = ScreenSize{term.columns(), term.rows()};
    noteChange();
}

const ScreenSize& screenSize() { return state().size; }

int screenHeightByRule() {
    // The adapter does not change while the program runs; the rows do.
    const auto adapter = platform::displayFacts().adapter;
    const bool egaOrVga = adapter == platform::Adapter::EGA || adapter == platform::Adapter::VGA;
    return egaOrVga ? screenSize().rows : 25;
}

void overrideProgramPath(std::string path) { chosenProgramPath = std::move(path); }

std::string programPath() {
    if (!chosenProgramPath.empty()) return chosenProgramPath;
    const auto& args = state().arguments;
    return platform::programPath(args.empty() ? nullptr : args[0].c_str());
}

}  // namespace kit
