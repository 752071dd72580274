#pragma once
// The CD image reader's own side: a process forked for one image drive that
// gives up what it does not need, then answers requests (cd_reader_protocol.h)
// on its socket until the socket closes.
namespace platform {

// Never returns. socket is the reader's end of its socket pair.
[[noreturn]] void runCdReader(int socket, int parent);

}  // namespace platform
