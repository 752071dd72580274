// Loading and forgetting the help index.
#include "kit/help_state.h"

#include <utility>

#include "kit/classes/classes.h"
#include "kit/kit_state.h"
#include "kit/oom.h"
#include "kit/runtime.h"
#include "platform/self_path.h"

namespace kit {

HelpState& helpState() {
    static HelpState help;
    return help;
}

std::string helpBasePath() { return platform::directoryOf(programPath()) + state().appName; }

void releaseHelp() {
    auto& help = helpState();
    help.index.clear();
    help.history.clear();
    kitfiles::releaseHelpTree();
}

void resetHelp() {
    releaseHelp();
    // Assigning a fresh state would leave the old strings' buffers behind in
    // the new one; exchanged, they go with the old state.
    const HelpState gone = std::exchange(helpState(), HelpState{});
}

}  // namespace kit

void LoadHelp() {
    auto& help = kit::helpState();
    if (help.window) return;
    kit::guardMemory([&] {
        help.index.clear();
        help.index.load(kit::helpBasePath());
    });
}
