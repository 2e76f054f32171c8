#pragma once
// A fake MariaDB server on 127.0.0.1 that speaks just enough of the
// handshake to ask a client for its password in the clear: its greeting
// offers no TLS (no CLIENT_SSL), it answers the client's handshake response
// with an auth switch to "mysql_clear_password" (or to "dialog" with a
// password question) and records whatever the client sends next, then
// refuses the login (1045). One thread serves one connection after the
// other.
#include "support/Loopback.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace veltrik::test {

class FakeMariaDb {
public:
    // `plugin`: "mysql_clear_password" or "dialog".
    explicit FakeMariaDb(std::string plugin = "mysql_clear_password");

    // Empty when it listens; otherwise why it does not.
    const std::string& Error() const { return server_.Error(); }
    int Port() const { return server_.Port(); }

    // How many clients connected so far.
    int Connections() const { return connections_; }
    // Every byte the clients sent, all connections together.
    std::string Received() const;
    // The payloads of the packets sent after the auth switch (the password
    // in the clear, had the client agreed), one per connection that sent one.
    std::vector<std::string> AfterSwitch() const;

private:
    void Run(int listenFd, int wakeFd);
    void Serve(int fd);

    std::string plugin_;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::string received_;
    std::vector<std::string> afterSwitch_;
    LoopbackServer server_; // last: its thread uses the members above
};

} // namespace veltrik::test
