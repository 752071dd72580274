// Loading and forgetting the help index.
#include "kit/help_state.h"

#include "kit/classes/classes.h"
#include "kit/kit_state.h"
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
    helpState() = HelpState{};
}

}  // namespace kit

void LoadHelp() {
    auto& help = kit::helpState();
    if (help.window) return;
    help.index.clear();
    help.index.load(kit::helpBasePath());
}
