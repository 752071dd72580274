/*
 * Carries messages over a stream socket, which may split or join what is sent, so both directions
 * loop until the whole count has passed. A sender puts out header and payload together; the
 * receiver takes the header first, then as many bytes as its length tells. An interrupted call is
 * repeated, and a full or empty non-blocking socket is left to the caller's callback, which
 * decides whether to go on.
 */
#include "platform/cd_reader_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::cdreader {

bool sendMessage(int socket, Kind kind, std::string_view payload, int fd, const std::function<bool()>* whileFull) {
    const Header header{kind, static_cast<std::uint32_t>(payload.size())};
    // Header and payload in one call.
    iovec parts[2] = {{const_cast<Header*>(&header), sizeof header},
                      {const_cast<char*>(payload.data()), payload.size()}};
    msghdr message{};
    message.msg_iov = parts;
    // An empty payload gets no part: left over after the header, it would make sendmsg return 0,
    // taken below for failure.
    message.msg_iovlen = payload.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    while (message.msg_iovlen > 0) {
        // With MSG_NOSIGNAL a closed other end is an error return, not a SIGPIPE.
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && whileFull && (*whileFull)()) continue;
        if (sent <= 0) return false;
        // The descriptor went with the first bytes.
        message.msg_control = nullptr;
        message.msg_controllen = 0;
        // Step past what went: of an 8-byte header and 100 bytes of payload, 50 sent finish the
        // header and leave 58 of the payload.
        for (auto left = static_cast<std::size_t>(sent); left > 0 && message.msg_iovlen > 0;) {
            iovec& part = message.msg_iov[0];
            const std::size_t taken = std::min(left, part.iov_len);
            part.iov_base = static_cast<char*>(part.iov_base) + taken;
            part.iov_len -= taken;
            left -= taken;
            if (part.iov_len == 0) {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
    return true;
}

bool receiveBytes(int socket, void* into, std::size_t n, int* fd, const std::function<bool()>* wait) {
    auto* out = static_cast<char*>(into);
    if (fd) *fd = -1;
    // For n of 0, an empty payload, the socket is not touched.
    while (n > 0) {
        iovec part{out, n};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait && (*wait)()) continue;
        if (got <= 0) return false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            int passed = -1;
            std::memcpy(&passed, CMSG_DATA(c), sizeof passed);
            // The first descriptor is the caller's to close; others are closed here, so none
            // leaks.
            if (fd && *fd < 0) *fd = passed;
            else ::close(passed);
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform::cdreader
