#pragma once
// The CD image reader's own side: a process forked for one image drive that
// gives up what it does not need, then answers requests (cd_reader_protocol.h)
// on its socket until the socket closes.
#include <string_view>

namespace platform {

// Answers requests on socket until it closes, reading prepared
// (prepareCdReading). The reader process runs it once confined; a reader
// put in the program's own process (setCdReadersInProcess) runs it on a
// thread.
void serveCdReader(int socket);
// Answers the first request with problem: reading could not be prepared.
void refuseCdReading(int socket, std::string_view problem);

// Never returns. socket is the reader's end of its socket pair.
[[noreturn]] void runCdReader(int socket, int parent);

}  // namespace platform
