#pragma once
// The kit alone on the scripted terminal, for the tests of the kit and of the
// layers above it that need boxes on a screen: links the kit and nothing above.
#include <string>

#include "support/scripted_terminal.h"

namespace testsupport {

// Starts the kit on a scripted terminal; stops it again at destruction.
class KitSession {
public:
    explicit KitSession(kit::ScriptedTerminal& term);
    ~KitSession();
};

// The screen as text, for failure messages.
std::string screenDump(const kit::ScriptedTerminal& term);

}  // namespace testsupport
