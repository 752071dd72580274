/*
 * Picks the command processor from the environment, read anew on each call.
 */
#include "platform/command_processor.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> commandProcessor() {
    if (const char* comspec = std::getenv("COMSPEC")) {
        if (!*comspec) return std::nullopt;
        return std::string(comspec);
    }
    // An empty SHELL, unlike an empty COMSPEC, counts as unset.
    if (const char* shell = std::getenv("SHELL"); shell && *shell) return std::string(shell);
    return std::string("/bin/sh");
}

}  // namespace platform
