// Loading and forgetting the help index; its topics are read when first
// needed.
#include "kit/help/help_state.h"

#include <utility>

#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/core/window.h"
#include "kit/runtime.h"
#include "platform/self_path.h"

namespace kit {

HelpState& helpState() {
    static HelpState help;
    return help;
}

kitfiles::HelpIndex& helpIndex() {
    auto& help = helpState();
    if (help.indexDueFrom) {
        const std::string base = std::move(*help.indexDueFrom);
        help.indexDueFrom.reset();
        noteChange();
        // Built aside, then put in place: running out of memory half-way
        // leaves no half index behind. A file gone since start-up leaves
        // the index empty, as a run without help.
        kitfiles::HelpIndex read;
        read.load(base);
        help.index = std::move(read);
    }
    return help.index;
}

void readHelpIfDue() { helpIndex(); }

std::string helpBasePath() { return platform::directoryOf(programPath()) + state().appName; }

void releaseHelp() {
    auto& help = helpState();
    help.index.clear();
    help.indexDueFrom.reset();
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
        help.indexDueFrom.reset();
        // Only whether there is a help file is asked now; it is opened (and
        // the compressed form's tree read and kept for the run) with its
        // topics, when they are first needed or at the first idle moment.
        std::string base = kit::helpBasePath();
        if (kitfiles::helpFilePresent(base)) help.indexDueFrom = std::move(base);
    });
}
