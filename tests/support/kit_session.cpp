/*
 * Ties the kit's running time to a scope: the terminal is installed before the start and removed
 * only after the end.
 */
#include "support/kit_session.h"

#include "kit/kit.h"
#include "kit/runtime.h"

namespace testsupport {

KitSession::KitSession(kit::ScriptedTerminal& term) {
    kit::useTerminal(&term);
    StartKit();
}

KitSession::~KitSession() {
    kit::endKit();
    kit::useTerminal(nullptr);
}

std::string screenDump(const kit::ScriptedTerminal& term) { return "\n" + term.text() + "\n"; }

}  // namespace testsupport
