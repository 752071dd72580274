#pragma once
// Sending and taking the CD image reader's messages (cd_reader_protocol.h)
// over a stream socket, with a descriptor beside a header where one goes.
#include <functional>
#include <string>
#include <string_view>

#include "platform/cd_reader_protocol.h"

namespace platform::cdreader {

// The whole message, or false when the other end is gone. On a socket that
// does not block, whileFull is called while there is no room; false from it
// gives up.
bool sendMessage(int socket, Kind kind, std::string_view payload, int fd = -1,
                 const std::function<bool()>* whileFull = nullptr);

// Reads exactly n bytes; false at the end or on an error. A descriptor
// that came beside them lands in fd (else -1 is left there). On a socket
// that does not block, wait is called while nothing is there; false from
// it gives up.
bool receiveBytes(int socket, void* into, std::size_t n, int* fd = nullptr,
                  const std::function<bool()>* wait = nullptr);

}  // namespace platform::cdreader
