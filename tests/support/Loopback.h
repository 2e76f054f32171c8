#pragma once
// A listening TCP socket on 127.0.0.1 at a port the system picks, for the
// tests' own servers, and such a socket served by a thread of its own.
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace veltrik::test {

struct TLoopbackListener {
    int Fd = -1;
    int Port = 0;
    std::string Error; // empty when listening
};

TLoopbackListener ListenOnLoopback(int backlog = 8);

// Sends every byte on the socket; false when the peer is gone.
bool SendAll(int fd, std::string_view bytes);

// Listens on 127.0.0.1 and runs `serve(listenFd, wakeFd)` on a thread of its
// own; `serve` returns once `wakeFd` (the read end of a pipe) is readable,
// which the destructor makes it before it joins the thread and closes both.
// A member of the server it serves is declared last, so the thread has
// stopped before any other member goes.
class LoopbackServer {
public:
    using Serve = std::function<void(int listenFd, int wakeFd)>;

    explicit LoopbackServer(const Serve& serve);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Empty when it listens; otherwise why it does not.
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }

private:
    std::string error_;
    int port_ = 0;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace veltrik::test
