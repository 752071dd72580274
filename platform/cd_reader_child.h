#pragma once
// The CD image reader's own side: a process forked for one image drive that
// gives up what it does not need, then answers requests (cd_reader_protocol.h)
// on its socket until the socket closes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Answers requests on socket until it closes, reading prepared
// (prepareCdReading): the reader process, once confined.
void serveCdReader(int socket);

// The serving end of a reader put in the program's own process
// (setCdReadersInProcess), which has each request served as soon as it is
// sent, by the sender itself: the same server over the same socket, and no
// second thread to switch to. Owns socket. whileFull is called when an
// answer finds no room in the socket (which does not block): it takes what
// waits at the other end.
class CdReaderServer {
public:
    // A refusal (reading could not be prepared) answers the first request.
    CdReaderServer(int socket, std::string refusal, std::function<bool()> whileFull);
    ~CdReaderServer();
    CdReaderServer(const CdReaderServer&) = delete;
    CdReaderServer& operator=(const CdReaderServer&) = delete;
    // Takes one request waiting on the socket and answers it; false when the
    // socket closed, gave what is no request, or was refused.
    bool serveOne();

private:
    struct Serving;
    int socket_;
    std::string refusal_;
    std::function<bool()> whileFull_;
    std::unique_ptr<Serving> serving_;
};

// Answers the first request with problem: reading could not be prepared.
void refuseCdReading(int socket, std::string_view problem);

// Never returns. socket is the reader's end of its socket pair.
[[noreturn]] void runCdReader(int socket, int parent);

}  // namespace platform
