/*
 * Runs three kinds of HTTP server on loopback ports for tests of a client: one serves a folder
 * with chosen faults, one answers over TLS from a table, and one hands the raw connection to a
 * handler. The first two leave parsing and threads to httplib; the third accepts and reads by
 * itself, with one thread per connection. All of them pick the answer by the name after /veltrik/
 * and share their tables with the test under a mutex. Constructors start the serving in the
 * background, and destructors join it before the members go.
 */
#include "support/HttpServers.h"

#include "common/LineFile.h"
#include "support/Loopback.h"

#include <httplib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <exception>

namespace veltrik::test {

// Names that differ only in case are equivalent in this order, so "ETag" and "etag" are one key in
// a map that uses it. The characters are taken as unsigned because std::tolower is undefined for
// negative values other than EOF.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

// ---------------------------------------------------------------- UpdateServer

struct UpdateServer::Impl {
    explicit Impl(std::string root) : root_(std::move(root)) {}

    // Runs on httplib's threads, possibly several at once. A request is recorded before its fault
    // applies, so stalled and refused ones appear in Requests() too. The lock covers only this
    // bookkeeping; held longer, one stalled request would block every other one and the test's own
    // calls.
    void Serve(const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        Fault fault = Fault::None;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(
                {req.method, req.path, HttpHeaders(req.headers.begin(), req.headers.end()), req.remote_port});
            if (faults_.count(name)) fault = faults_[name];
        }
        // httplib passes HEAD requests to the Get handlers as well. With NotFoundOnGet or
        // RedirectOnGet, a HEAD therefore gets the normal answer and only the GET meets the fault.
        const bool get = req.method == "GET";
        if (fault == Fault::Stall) {
            WaitForRelease(); // accepted, never answered
            return;
        }
        if (fault == Fault::NotFound || (fault == Fault::NotFoundOnGet && get)) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        if (fault == Fault::Redirect || (fault == Fault::RedirectOnGet && get)) {
            res.set_redirect(BaseUrl() + "A.txt", 302);
            return;
        }
        std::string body;
        try {
            body = ReadWholeFile(root_ + "/" + name);
        } catch (const std::exception&) {
            res.status = 404;
            return;
        }
        if (name == "info.txt") res.set_header("Set-Cookie", "session=abc; Path=/");
        // The content providers below run after this method has returned, so they share ownership
        // of the body instead of referring to a local.
        auto data = std::make_shared<std::string>(std::move(body));
        static constexpr std::size_t kPiece = 65536;
        switch (fault) {
        // The full length is announced, but of 1000 bytes the first call sends 500, and the next,
        // at offset 500, returns false and ends the transfer early.
        case Fault::Drop:
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [data](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset >= data->size() / 2) return false; // connection dropped
                                         sink.write(data->data(), data->size() / 2);
                                         return true;
                                     });
            return;
        // Sends the first half, then holds the connection open in silence until the server is
        // destroyed.
        case Fault::StallMidBody:
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [this, data](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write(data->data(), data->size() / 2);
                                         WaitForRelease(); // the rest never comes
                                         return false;
                                     });
            return;
        // Chunked encoding carries no Content-Length, so the client learns the size only when
        // done() ends the body.
        case Fault::NoLength:
            res.set_chunked_content_provider(
                "application/octet-stream", [data](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= data->size()) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    sink.write(data->data() + offset, std::min(kPiece, data->size() - offset));
                    return true;
                });
            return;
        // The length is announced and the body is complete, only late: 1 MiB goes out in sixteen
        // pieces and takes at least 160 ms.
        case Fault::Slow:
            res.set_content_provider(data->size(), "application/octet-stream",
                                     [data](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         sink.write(data->data() + offset, std::min(kPiece, data->size() - offset));
                                         return true;
                                     });
            return;
        default: res.set_content(*data, "application/octet-stream");
        }
    }

    void WaitForRelease() const {
        while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/veltrik/"; }

    std::string root_;
    std::atomic<bool> released_{false};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::vector<HttpRequest> requests_;
};

// The handler may keep a reference to the Impl, which stays at one heap address behind impl_. The
// port is stored before the thread starts, so handlers that build a redirect read a settled value.
// Waiting for is_running() makes sure that a client can connect at once and that stop() finds a
// running server.
UpdateServer::UpdateServer(std::string root) : impl_(std::make_unique<Impl>(std::move(root))) {
    Impl& impl = *impl_;
    impl.server_.Get(R"(/veltrik/(.+))",
                     [&impl](const httplib::Request& req, httplib::Response& res) { impl.Serve(req, res); });
    // Lets a client send many requests over one connection; the recorded remote port shows which
    // of them shared it.
    impl.server_.set_keep_alive_max_count(1000);
    impl.port_ = impl.server_.bind_to_any_port("127.0.0.1");
    impl.thread_ = std::thread([&impl] { impl.server_.listen_after_bind(); });
    while (!impl.server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UpdateServer::~UpdateServer() {
    // Must come before stop() and join(): the serving thread ends only when httplib's workers have
    // finished, and a stalled handler waits for this flag.
    impl_->released_ = true;
    impl_->server_.stop();
    impl_->thread_.join();
}

std::string UpdateServer::BaseUrl() const { return impl_->BaseUrl(); }

void UpdateServer::SetFault(const std::string& name, Fault fault) {
    std::lock_guard lock(impl_->mutex_);
    // Applies to all later requests for the name until it is replaced; Fault::None lifts it.
    impl_->faults_[name] = fault;
}

std::vector<HttpRequest> UpdateServer::Requests() {
    std::lock_guard lock(impl_->mutex_);
    return impl_->requests_;
}

std::vector<std::string> UpdateServer::Sequence() {
    std::vector<std::string> out;
    for (const auto& r : Requests()) out.push_back(r.Method + " " + r.Path);
    return out;
}

void UpdateServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex_);
    impl_->requests_.clear();
}

// ---------------------------------------------------------------- TlsServer

struct TlsServer::Impl {
    Impl(const std::string& cert, const std::string& key) : server_(cert.c_str(), key.c_str()) {}
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> answers_; // name -> status, body or location
};

TlsServer::TlsServer(const std::string& certFile, const std::string& keyFile)
    : impl_(std::make_unique<Impl>(certFile, keyFile)) {
    Impl& impl = *impl_;
    impl.server_.Get(R"(/veltrik/(.+))", [&impl](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(impl.mutex_);
        // The stored status decides how the text is used: with 302 it is the location, otherwise
        // the body, sent with httplib's default status of 200. Names without an entry get a 404.
        const auto found = impl.answers_.find(req.matches[1]);
        if (found == impl.answers_.end()) {
            res.status = 404;
        } else if (found->second.first == 302) {
            res.set_redirect(found->second.second, 302);
        } else {
            res.set_content(found->second.second, "application/octet-stream");
        }
    });
    impl.port_ = impl.server_.bind_to_any_port("127.0.0.1");
    impl.thread_ = std::thread([&impl] { impl.server_.listen_after_bind(); });
    while (!impl.server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsServer::~TlsServer() {
    impl_->server_.stop();
    impl_->thread_.join();
}

std::string TlsServer::BaseUrl(const std::string& host) const {
    return "https://" + host + ":" + std::to_string(impl_->port_) + "/veltrik/";
}

void TlsServer::Serve(const std::string& name, const std::string& body) {
    std::lock_guard lock(impl_->mutex_);
    impl_->answers_[name] = {200, body};
}

void TlsServer::Redirect(const std::string& name, const std::string& location) {
    std::lock_guard lock(impl_->mutex_);
    impl_->answers_[name] = {302, location};
}

bool MakeTestCertificate(const std::string& folder, std::string& certFile, std::string& keyFile) {
    certFile = folder + "/cert.pem";
    keyFile = folder + "/key.pem";
    // Without a passphrase on the key (-nodes) the server can load it unattended. The certificate
    // is self-signed, so a verifying client has to be given it as an authority.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=veltrik-test"
                                " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                keyFile + "' -out '" + certFile + "' >/dev/null 2>&1";
    // Zero means that openssl was found and succeeded; its output is discarded. Both paths are set
    // even when this returns false.
    return std::system(command.c_str()) == 0;
}

// ---------------------------------------------------------------- RawServer

bool RawServer::Conn::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        if (*Stop) return false;
        // send may take only a part, hence the loop. MSG_NOSIGNAL turns a connection closed by the
        // client into an error instead of a SIGPIPE that would end the test process. SentBytes
        // counts what the kernel accepted, not what the client has read.
        const ssize_t n = ::send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        SentBytes += n;
    }
    return true;
}

bool RawServer::Conn::Pause(int milliseconds) const {
    // By the clock: a loaded machine sleeps longer than asked each time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!*Stop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !*Stop;
}

void RawServer::Conn::Endless(std::int64_t cap) {
    const std::string piece(65536, 'x');
    // The cap is checked before each piece, so the total rounds up to whole pieces: a cap of
    // 100000 sends two, 131072 bytes.
    for (std::int64_t n = 0; n < cap && Send(piece); n += static_cast<std::int64_t>(piece.size())) {}
}

RawServer::RawServer() {
    const TLoopbackListener listener = ListenOnLoopback(16);
    listen_ = listener.Fd;
    port_ = listener.Port;
    accepter_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. Once the accept thread is joined, no worker or descriptor can be added. The
// shutdown then wakes workers blocked in recv or send, but leaves closing to them, as they still
// use the descriptors. The workers are joined without the lock, because Answer needs it to finish.
RawServer::~RawServer() {
    stop_ = true;
    accepter_.join();
    {
        std::lock_guard lock(mutex_);
        for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers_) t.join();
    ::close(listen_);
}

std::string RawServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/veltrik/"; }

void RawServer::Route(const std::string& name, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[name] = std::move(handler);
}

void RawServer::Serve(const std::string& name, const std::string& body) {
    Route(name, [body](Conn& c) {
        // A HEAD request gets the same length but no body.
        if (c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n") && !c.Head())
            c.Send(body);
    });
}

std::vector<std::string> RawServer::Sequence() {
    std::lock_guard lock(mutex_);
    return sequence_;
}

std::int64_t RawServer::Sent(const std::string& name) {
    std::lock_guard lock(mutex_);
    // A name that was never requested reads as 0. Answer adds its bytes only after the handler has
    // returned, so a transfer still running is not included.
    return sent_[name];
}

void RawServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The limit of 10 ms lets the loop notice stop_ even when no client comes.
        if (::poll(&p, 1, 10) <= 0) continue;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // Entered before the worker starts and under the lock, so the worker's own removal at its
        // end always comes later.
        open_.insert(fd);
        workers_.emplace_back([this, fd] { Answer(fd); });
    }
}

void RawServer::Answer(int fd) {
    std::string request;
    char buf[4096];
    // Reads up to the blank line that ends the request's head, which may take several calls. A
    // closed connection, a stop or 64 KiB without that line also ends the loop, and the request is
    // then handled as far as it came.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !stop_) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
    }
    Conn conn;
    conn.Fd = fd;
    conn.Stop = &stop_;
    conn.Method = request.substr(0, request.find(' '));
    conn.Request = request;
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    // "/veltrik/A.txt" becomes "A.txt"; a path outside that prefix is looked up whole.
    const std::string name = path.rfind("/veltrik/", 0) == 0 ? path.substr(9) : path;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        sequence_.push_back(conn.Method + " " + path);
        // Copied under the lock but called without it, since a handler may run for long while
        // Route, Sequence and other connections need the mutex.
        if (routes_.count(name)) handler = routes_[name];
    }
    if (handler)
        handler(conn);
    else
        conn.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    // Held until the function ends, so that the descriptor leaves open_ before it is closed.
    // Otherwise the destructor could shut down a number that already belongs to another socket.
    std::lock_guard lock(mutex_);
    sent_[name] += conn.SentBytes;
    open_.erase(fd);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

} // namespace veltrik::test
