#include "platform/cd_reader_wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::cdreader {

namespace {

bool sendAll(int socket, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t sent = ::send(socket, bytes, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

bool sendMessage(int socket, Kind kind, std::string_view payload, int fd) {
    const Header header{kind, static_cast<std::uint32_t>(payload.size())};
    iovec part{const_cast<Header*>(&header), sizeof header};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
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
    ssize_t sent = 0;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return false;
    const auto* rest = reinterpret_cast<const char*>(&header) + sent;
    return sendAll(socket, rest, sizeof header - static_cast<std::size_t>(sent)) &&
           sendAll(socket, payload.data(), payload.size());
}

bool receiveBytes(int socket, void* into, std::size_t n, int* fd, const std::function<bool()>* wait) {
    auto* out = static_cast<char*>(into);
    if (fd) *fd = -1;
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
            if (fd && *fd < 0) *fd = passed;
            else ::close(passed);
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform::cdreader
