#pragma once
// A private MariaDB server for one test program: it lives in a temporary
// folder, listens only on a Unix socket there, and is stopped and removed at
// the end. The client runs in the latin1 character set, so Windows-1252
// bytes go in and come out unchanged.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik::test {

struct ShellResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline constexpr const char* kTlsServerName = "veltrik-test.invalid";

class MariaDbServer {
public:
    MariaDbServer() = default;
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    // Empty when the server runs; otherwise why it could not be started
    // (the programs are missing, the folder or the server failed). With
    // `grants` the server checks users and passwords (root has none). With
    // `tls` it also listens on 127.0.0.1 (Port()) and offers TLS with a
    // certificate signed by TlsCa() for the name kTlsServerName, not for the
    // address: a client that checks the name refuses it.
    std::string Start(bool grants = false, bool tls = false);
    // Stops the server (the folder stays until the end).
    void Stop();
    // The Unix socket the server listens on.
    std::filesystem::path Socket() const { return socket_; }
    // The TCP port on 127.0.0.1 of a server started with TLS.
    int Port() const { return port_; }
    // The authority that signed the server's certificate, and one that did not.
    std::filesystem::path TlsCa() const { return dir_ / "tls" / "ca.pem"; }
    std::filesystem::path OtherCa() const { return dir_ / "tls" / "other-ca.pem"; }

    // Runs the client with options, its standard input from `input` (else
    // nothing).
    ShellResult Client(const std::string& options, const std::optional<std::filesystem::path>& input = std::nullopt);
    // The client as an administrator runs it: no character set given, so it
    // takes its own default, from the locale `locale` (C.UTF-8: utf8mb4).
    ShellResult ClientInItsOwnCharset(const std::string& options, const std::filesystem::path& input,
                                      const std::string& locale = "C.UTF-8");
    // One statement in batch mode, tab-separated raw output without names.
    ShellResult Sql(const std::string& sql, const std::string& database = "");

    // The server's folder, where a test may put its input files.
    std::filesystem::path Folder() const { return dir_; }

private:
    ShellResult Run(const std::string& command, const std::optional<std::filesystem::path>& input);

    std::filesystem::path dir_;
    std::filesystem::path socket_;
    std::filesystem::path client_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The bytes as the server's HEX() writes them, to compare stored texts
// byte for byte.
std::string Hex(std::string_view bytes);

} // namespace veltrik::test
