/*
 * Forwards bytes between clients and a Unix socket from one poll loop, and cuts a connection when
 * a COMMIT passes while the proxy is armed. Run opens a server connection of its own for each
 * accepted client and keeps the two descriptors as a pair. Server bytes go straight to the client,
 * while client bytes are collected until a packet is whole, because a query can arrive in pieces.
 * The arming and the count are atomics, since callers use them while the loop runs on its own
 * thread.
 */
#include "support/CommitCutProxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace veltrik::test {
namespace {

// The payload length of a packet of the maximum size: the next packet
// continues it.
constexpr std::size_t kFullPacket = 0xFFFFFF;
constexpr unsigned char kComQuery = 0x03;

// Takes the query text without its command byte. Blanks are trimmed at both ends and semicolons at
// the end, so " commit ;" becomes "commit"; clearing bit 0x20 then turns 'c' (0x63) into 'C'
// (0x43). "COMMIT WORK" already fails on its length.
bool IsCommit(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == ';'))
        text.remove_suffix(1);
    constexpr std::string_view kCommit = "COMMIT";
    if (text.size() != kCommit.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] & ~0x20) != kCommit[i]) return false;
    return true;
}

int ConnectUnix(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path needs room for its closing NUL, so one that would fill sun_path exactly is refused
    // as well.
    if (text.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One client's connection and the proxy's own to the server.
struct TLink {
    int Client = -1;
    int Server = -1;
    std::string FromClient;   // the client's bytes of a packet not yet whole
    bool Continued = false;   // the last packet was full: the next one continues it
    bool AwaitAnswer = false; // COMMIT passed on: cut when the server answers
    bool Closed = false;

    void Close() {
        if (Client >= 0) ::close(Client);
        if (Server >= 0) ::close(Server);
        Client = Server = -1;
        Closed = true;
    }
};

} // namespace

CommitCutProxy::CommitCutProxy(std::filesystem::path socket)
    : socket_(std::move(socket)), server_([this](int listenFd, int wakeFd) { Run(listenFd, wakeFd); }) {}

void CommitCutProxy::Run(int listenFd, int wakeFd) {
    std::vector<TLink> links;
    char buffer[64 * 1024];
    for (;;) {
        std::vector<pollfd> fds = {{wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        // Per link: its client (unless waiting for the COMMIT's answer) and its server.
        std::vector<std::pair<std::size_t, bool>> owners; // link, is the client
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (!links[i].AwaitAnswer) {
                fds.push_back({links[i].Client, POLLIN, 0});
                owners.emplace_back(i, true);
            }
            fds.push_back({links[i].Server, POLLIN, 0});
            owners.emplace_back(i, false);
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(listenFd, nullptr, nullptr);
            if (client >= 0) {
                const int server = ConnectUnix(socket_);
                if (server < 0) {
                    ::close(client);
                } else {
                    TLink link;
                    link.Client = client;
                    link.Server = server;
                    links.push_back(std::move(link));
                }
            }
        }
        // Entries 0 and 1 are the wake and listening descriptors, so entry k belongs to owners[k -
        // 2]. A link accepted in this round was appended, which keeps the older indexes valid, and
        // is first polled in the next round.
        for (std::size_t k = 2; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            TLink& link = links[owners[k - 2].first];
            // The client's entry may have closed both descriptors earlier in this round, which
            // leaves the server's number in fds stale.
            if (link.Closed) continue;
            const bool fromClient = owners[k - 2].second;
            const ssize_t got = ::recv(fds[k].fd, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                link.Close();
                continue;
            }
            if (!fromClient) {
                // The server's answer to the COMMIT: the client never sees it.
                if (link.AwaitAnswer || !SendAll(link.Client, std::string_view(buffer, static_cast<std::size_t>(got))))
                    link.Close();
                continue;
            }
            link.FromClient.append(buffer, static_cast<std::size_t>(got));
            // Whole packets go on, each looked at first.
            while (!link.Closed && !link.AwaitAnswer && link.FromClient.size() >= 4) {
                const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(link.FromClient[i]); };
                const std::size_t length = byte(0) | (byte(1) << 8) | (byte(2) << 16);
                if (link.FromClient.size() < 4 + length) break;
                // Sequence numbers restart at 0 with each command, but the one-byte number of a
                // very long command also wraps to 0, so continuation packets are ruled out
                // separately.
                const bool command = !link.Continued && byte(3) == 0;
                link.Continued = length == kFullPacket;
                const std::string_view packet(link.FromClient.data(), 4 + length);
                // A plain COMMIT arrives as 07 00 00 00 03 and six letters: length 7, sequence 0,
                // and the text from offset 5.
                const bool commit = command && length >= 1 && byte(4) == kComQuery && IsCommit(packet.substr(5));
                // Reads the order and disarms in one step, so one arming cuts at most one
                // connection. Other packets leave it armed.
                const int cut = commit ? cut_.exchange(static_cast<int>(Cut::Never)) : static_cast<int>(Cut::Never);
                if (cut == static_cast<int>(Cut::BeforeCommit)) {
                    // Counted before the close, so a client that notices the loss finds the cut
                    // already in Cuts().
                    ++cuts_;
                    link.Close();
                    break;
                }
                if (!SendAll(link.Server, packet)) {
                    link.Close();
                    break;
                }
                // The packet is a view into this buffer, so the bytes may go only after they were
                // sent.
                link.FromClient.erase(0, 4 + length);
                if (cut == static_cast<int>(Cut::AfterCommit)) {
                    ++cuts_;
                    link.AwaitAnswer = true;
                }
            }
        }
        // Closed links stay in place until the round ends, because owners refers to them by index.
        std::erase_if(links, [](const TLink& link) { return link.Closed; });
    }
    for (TLink& link : links) link.Close();
}

} // namespace veltrik::test
