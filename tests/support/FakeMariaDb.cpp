/*
 * Plays the server's side of a login with hand-built packets and keeps what the client sends. Run
 * accepts clients and hands one at a time to Serve, which sends the greeting, reads the reply,
 * asks for another authentication plugin, reads once more and ends with a refusal. Both sides
 * share one packet numbering: 0, 2 and 4 are the server's, 1 and 3 the client's. The recorded data
 * is guarded by a mutex and handed out as copies, so it can be read while the thread works.
 */
#include "support/FakeMariaDb.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace veltrik::test {
namespace {

// The capabilities of the greeting: protocol 4.1, secure connection and
// authentication plugins; CLIENT_SSL (0x800) is missing on purpose.
constexpr std::uint32_t kCapabilities = 0x00000001    // CLIENT_LONG_PASSWORD
                                        | 0x00000004  // CLIENT_LONG_FLAG
                                        | 0x00000008  // CLIENT_CONNECT_WITH_DB
                                        | 0x00000200  // CLIENT_PROTOCOL_41
                                        | 0x00002000  // CLIENT_TRANSACTIONS
                                        | 0x00008000  // CLIENT_SECURE_CONNECTION
                                        | 0x00020000  // CLIENT_MULTI_RESULTS
                                        | 0x00080000  // CLIENT_PLUGIN_AUTH
                                        | 0x00200000; // CLIENT_PLUGIN_AUTH_LENENC_CLIENT_DATA

// The header is the payload's length in three bytes, lowest first, then the sequence number: a
// payload of 300 bytes starts with 2C 01 00. The four header bytes are not counted.
bool SendPacket(int fd, unsigned char sequence, const std::string& payload) {
    std::string packet;
    packet += static_cast<char>(payload.size() & 0xFF);
    packet += static_cast<char>((payload.size() >> 8) & 0xFF);
    packet += static_cast<char>((payload.size() >> 16) & 0xFF);
    packet += static_cast<char>(sequence);
    return SendAll(fd, packet + payload);
}

// Lowest byte first, as the protocol wants: 1045 (0x0415) becomes 15 04.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// One packet's payload, its bytes also added to `all`; false when the
// connection ends first (or after ten seconds without a byte).
bool ReadPacket(int fd, std::string& payload, std::string& all) {
    auto readExactly = [&](std::size_t n, std::string& into) {
        while (n > 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return false;
            char buffer[4096];
            // Asks for no more than the packet still lacks, so the bytes of a following packet
            // stay in the socket for the next call.
            const ssize_t got = ::recv(fd, buffer, std::min(n, sizeof buffer), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            into.append(buffer, static_cast<std::size_t>(got));
            // Added piece by piece, header included, so that a packet broken off midway still
            // shows up in Received().
            all.append(buffer, static_cast<std::size_t>(got));
            n -= static_cast<std::size_t>(got);
        }
        return true;
    };
    std::string header;
    if (!readExactly(4, header)) return false;
    const std::size_t length = static_cast<unsigned char>(header[0]) |
                               (static_cast<std::size_t>(static_cast<unsigned char>(header[1])) << 8) |
                               (static_cast<std::size_t>(static_cast<unsigned char>(header[2])) << 16);
    payload.clear();
    return readExactly(length, payload);
}

std::string Greeting() {
    std::string g;
    g += '\x0A'; // protocol 10
    g += std::string("5.5.5-10.11.0-fake") + '\0';
    // The length is given because the bytes contain NULs, where a plain literal would end.
    g += std::string("\x07\x00\x00\x00", 4); // connection id
    g += "abcdefgh";                         // scramble, first part
    g += '\0';
    // The flags travel in two halves: 0xA20D here and 0x002A after the status.
    Put16(g, kCapabilities & 0xFFFF);
    g += '\x08';      // latin1
    Put16(g, 0x0002); // autocommit
    Put16(g, kCapabilities >> 16);
    // Eight bytes of the first part, twelve of the second and the closing NUL make 21.
    g += static_cast<char>(21); // scramble length
    g += std::string(10, '\0');
    g += "ijklmnopqrst"; // scramble, second part
    g += '\0';
    g += std::string("mysql_native_password") + '\0';
    return g;
}

std::string AccessDenied() {
    std::string e;
    // 0xFF marks an error packet; the code follows, then '#' and the five characters of the SQL
    // state.
    e += '\xFF';
    Put16(e, 1045);
    e += "#28000";
    e += "Access denied for user (fake server)";
    return e;
}

} // namespace

FakeMariaDb::FakeMariaDb(std::string plugin)
    : plugin_(std::move(plugin)), server_([this](int listenFd, int wakeFd) { Run(listenFd, wakeFd); }) {}

std::string FakeMariaDb::Received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> FakeMariaDb::AfterSwitch() const {
    const std::lock_guard lock(mutex_);
    return afterSwitch_;
}

void FakeMariaDb::Run(int listenFd, int wakeFd) {
    for (;;) {
        pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        ++connections_;
        Serve(fd);
        ::close(fd);
    }
}

void FakeMariaDb::Serve(int fd) {
    std::string all, payload;
    // Clearing `all` lets this run after each read without storing any byte twice.
    auto keep = [&] {
        const std::lock_guard lock(mutex_);
        received_ += all;
        all.clear();
    };
    if (!SendPacket(fd, 0, Greeting())) return;
    // The handshake response (or, from a client that wants TLS, the request
    // to start it: the server offers none, so it ends there).
    if (!ReadPacket(fd, payload, all)) return keep();
    keep();
    // 0xFE asks the client to switch; the plugin's name ends at the NUL, and what follows is data
    // for the plugin.
    std::string authSwitch = "\xFE" + plugin_ + '\0';
    if (plugin_ == "dialog") authSwitch += "\x05Password: "; // the last question, for a password
    if (!SendPacket(fd, 2, authSwitch)) return;
    if (ReadPacket(fd, payload, all)) {
        // The lock ends with this block, because keep() below takes the same mutex and would
        // otherwise block on it.
        const std::lock_guard lock(mutex_);
        afterSwitch_.push_back(payload);
    }
    keep();
    SendPacket(fd, 4, AccessDenied());
}

} // namespace veltrik::test
