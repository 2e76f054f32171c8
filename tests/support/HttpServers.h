#pragma once
// HTTP servers on 127.0.0.1 for the updater's tests, each on a port of its
// own, serving the names below "/veltrik/" (BaseUrl ends with that folder).
//
// UpdateServer answers through an HTTP library from the files of a folder,
// with a fault per name, and records every request. RawServer answers with
// whatever bytes a handler sends, for the answers an HTTP library does not
// give: broken chunks, endless and dripping bodies, error answers that go on.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace veltrik::test {

enum class Fault {
    None,
    NotFound,      // 404 for HEAD and GET
    Redirect,      // 302 to "A.txt" for HEAD and GET
    NotFoundOnGet, // HEAD answered, GET 404
    RedirectOnGet, // HEAD answered, GET 302
    Drop,          // the connection drops after half the body
    NoLength,      // a chunked body without length, 64 KiB every 10 ms
    Slow,          // 64 KiB every 10 ms
    Stall,         // accepted, never answered
    StallMidBody,  // half the body, then nothing more
};

// Header names compared as HTTP compares them, without case.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, NoCaseLess>;

struct HttpRequest {
    std::string Method;
    std::string Path;
    HttpHeaders Headers;
    // The client's port: the same for requests on one connection.
    int RemotePort = -1;
};

class UpdateServer {
public:
    // Serves the files of `root`; "info.txt" comes with a cookie. A
    // connection is kept open for up to 1000 requests.
    explicit UpdateServer(std::string root);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    std::string BaseUrl() const;
    void SetFault(const std::string& name, Fault fault);
    std::vector<HttpRequest> Requests();
    // "METHOD /path" of every request, in order.
    std::vector<std::string> Sequence();
    void ClearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An https server on 127.0.0.1 with the certificate and key of the files
// given (PEM), serving bodies and redirects below "/veltrik/".
class TlsServer {
public:
    TlsServer(const std::string& certFile, const std::string& keyFile);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    // "https://<host>:<port>/veltrik/"; host 127.0.0.1 unless given.
    std::string BaseUrl(const std::string& host = "127.0.0.1") const;
    void Serve(const std::string& name, const std::string& body);
    // A 302 to `location`.
    void Redirect(const std::string& name, const std::string& location);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes a self-signed certificate for the IP address 127.0.0.1 (and no
// host name) with its key in `folder`, with the openssl program; returns
// false when that fails.
bool MakeTestCertificate(const std::string& folder, std::string& certFile, std::string& keyFile);

class RawServer {
public:
    // One request on one connection, as the handler sees it.
    struct Conn {
        std::string Method;
        // The request as read: its head, at most about 64 KiB of it.
        std::string Request;
        int Fd = -1;
        const std::atomic<bool>* Stop = nullptr;
        std::int64_t SentBytes = 0;

        bool Head() const { return Method == "HEAD"; }
        // False once the client has gone or the server stops.
        bool Send(std::string_view bytes);
        // Waits; false when the server stops meanwhile.
        bool Pause(int milliseconds) const;
        // Body bytes until the client goes, up to `cap`.
        void Endless(std::int64_t cap = std::int64_t{128} << 20);
    };
    using Handler = std::function<void(Conn&)>;

    RawServer();
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string BaseUrl() const;
    // The handler of the name below "/veltrik/", as the request spells it;
    // other names get 404.
    void Route(const std::string& name, Handler handler);
    // 200 with the body and its length.
    void Serve(const std::string& name, const std::string& body);
    // "METHOD /path" of every request, in order.
    std::vector<std::string> Sequence();
    // Bytes sent for the name over all its finished requests.
    std::int64_t Sent(const std::string& name);

private:
    void AcceptLoop();
    void Answer(int fd);

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread accepter_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::set<int> open_;
    std::map<std::string, Handler> routes_;
    std::map<std::string, std::int64_t> sent_;
    std::vector<std::string> sequence_;
};

} // namespace veltrik::test
