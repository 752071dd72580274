#pragma once
// What a signal handler that ends the process needs, safe to call from one.
#include <string_view>

namespace platform {

// Writes every byte to fd, going on after an interruption; gives up on an
// error, since a handler has no one to tell.
void writeFully(int fd, std::string_view bytes) noexcept;

// Ends the process by sig as if it had never been caught, so whoever waits
// for it sees what ended it.
void endBySignal(int sig) noexcept;

}  // namespace platform
