#pragma once
// A byte-forwarding TCP proxy on 127.0.0.1 in front of a MariaDB server's
// Unix socket, for the tests of a connection lost around COMMIT. It passes
// every byte both ways unchanged; it only looks at the client's packets
// (3 bytes length, 1 byte sequence number, then the payload) to spot the
// text query "COMMIT" (COM_QUERY, 0x03, as the first packet of a command),
// and when armed cuts the client's connection there:
//   - BeforeCommit: the COMMIT never reaches the server, which rolls the
//     transaction back when the connection ends;
//   - AfterCommit: the COMMIT goes to the server, the proxy waits for the
//     server's answer (so the commit has happened) and closes the client's
//     connection instead of passing that answer on.
// One thread serves every connection; a cut disarms the proxy again.
#include "support/Loopback.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace veltrik::test {

class CommitCutProxy {
public:
    enum class Cut { Never, BeforeCommit, AfterCommit };

    // Listens on a free port of 127.0.0.1 for connections to `socket`.
    explicit CommitCutProxy(std::filesystem::path socket);

    // Empty when the proxy listens; otherwise why it does not.
    const std::string& Error() const { return server_.Error(); }
    int Port() const { return server_.Port(); }

    // What to do at the next COMMIT of any connection.
    void Arm(Cut cut) { cut_ = static_cast<int>(cut); }
    // How many connections were cut so far.
    int Cuts() const { return cuts_; }

private:
    void Run(int listenFd, int wakeFd);

    std::filesystem::path socket_;
    std::atomic<int> cut_{0};
    std::atomic<int> cuts_{0};
    LoopbackServer server_; // last: its thread uses the members above
};

} // namespace veltrik::test
