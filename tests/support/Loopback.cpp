#include "support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltrik::test {

TLoopbackListener ListenOnLoopback(int backlog) {
    TLoopbackListener listener;
    listener.Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener.Fd < 0 || ::bind(listener.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Fd, backlog) != 0 ||
        ::getsockname(listener.Fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        listener.Error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
        return listener;
    }
    listener.Port = ntohs(address.sin_port);
    return listener;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a SIGPIPE that
        // would end the program.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

LoopbackServer::LoopbackServer(const Serve& serve) {
    if (::pipe(wake_) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const TLoopbackListener listener = ListenOnLoopback();
    // Kept even on failure: the socket may be open though bind or listen failed, and the
    // destructor closes it.
    listen_ = listener.Fd;
    if (!listener.Error.empty()) {
        error_ = listener.Error;
        return;
    }
    port_ = listener.Port;
    thread_ = std::thread(serve, listen_, wake_[0]);
}

LoopbackServer::~LoopbackServer() {
    if (thread_.joinable()) {
        const char stop = 0;
        while (::write(wake_[1], &stop, 1) < 0 && errno == EINTR) {}
        thread_.join();
    }
    for (const int fd : {listen_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

} // namespace veltrik::test
