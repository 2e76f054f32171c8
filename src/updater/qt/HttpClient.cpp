/*
 * Makes socket requests look synchronous: Head, Get and GetStreamed all end in Exchange, which
 * opens a fresh TCP or TLS connection and spins a local event loop until completion, failure or an
 * abort quits it. Bytes go from the socket through readBuffer_ into an HttpResponseParser, whose
 * callbacks store cookies, enforce the size limit and hand the body to the caller's sink. Failures
 * inside the handlers are kept as an exception_ptr and rethrown after the loop has returned. The
 * cookie jar and the abort flag carry over from one request to the next.
 */
#include "updater/qt/HttpClient.h"

#include "common/Error.h"
#include "common/qt/QtText.h"
#include "updater/HttpResponse.h"

#include <QEventLoop>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace veltrik::ui {
namespace {

[[noreturn]] void Fail(const QString& text) { throw VeltrikError(ui::ToBytes(text)); }

QString WithUrl(const QString& text, const QString& url) {
    return text.contains(url) ? text : QStringLiteral("%1 (%2)").arg(text, url);
}

// The socket reports a connection reset by the server as the orderly end of
// the connection, which would complete a body that only the end frames. A
// second descriptor keeps the connection open after the socket closed its
// own, so its TCP state still tells the two apart: the server's FIN leaves
// it waiting for our close, a reset leaves it closed.
class ResetWatch {
public:
    ResetWatch() = default;
    ~ResetWatch() {
        if (fd_ != -1) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    ResetWatch(const ResetWatch&) = delete;
    ResetWatch& operator=(const ResetWatch&) = delete;

    // Must run while the socket still owns its descriptor; the first successful dup is kept and
    // later calls change nothing.
    void Watch(qintptr descriptor) {
        if (fd_ == -1 && descriptor != -1) fd_ = ::dup(static_cast<int>(descriptor));
    }
    // False also when nothing is watched or the query fails; the parser alone then judges the
    // ending.
    bool WasReset() const {
#ifdef __linux__
        tcp_info info{};
        socklen_t length = sizeof info;
        return fd_ != -1 && ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
               info.tcpi_state == TCP_CLOSE;
#else
        return false;
#endif
    }

private:
    int fd_ = -1;
};

// Dividing by 1000.0 keeps fractions: 30000 gives "30", 1500 gives "1.5".
QString Seconds(int milliseconds) { return QString::number(milliseconds / 1000.0); }

QByteArray RequestBytes(const char* method, const QUrl& url, bool tls, QNetworkCookieJar& cookies) {
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) target = "/";
    if (url.hasQuery()) target += "?" + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // A colon marks an IPv6 literal, which QUrl returns without brackets: ::1 on port 8080 becomes
    // [::1]:8080.
    if (host.contains(':')) host = "[" + host + "]";
    if (url.port() != -1 && url.port() != (tls ? 443 : 80)) host += ":" + QByteArray::number(url.port());
    QByteArray request;
    request += method;
    request += " " + target + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    request += "Accept: text/html, */*\r\n";
    // The files are stored as the server holds them: no content coding, so
    // lengths and bytes agree.
    request += "Accept-Encoding: identity\r\n";
    request += "Connection: close\r\n";
    // The cookies in the jar's order (longer paths first) as long as they
    // fit on the line; one that does not is left out.
    QByteArray line;
    for (const QNetworkCookie& cookie : cookies.cookiesForUrl(url)) {
        const QByteArray pair = cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        const QByteArray separator = line.isEmpty() ? QByteArray("Cookie: ") : QByteArray("; ");
        // Skips rather than stops, so a shorter cookie further on can still fit. With 16000 bytes
        // on the line, a pair of 400 makes 16402, over 16384, and is left out; a later one of 300
        // makes 16302 and goes in.
        if (line.size() + separator.size() + pair.size() > HttpClient::kMaxCookieLineBytes) continue;
        line += separator + pair;
    }
    if (!line.isEmpty()) request += line + "\r\n";
    request += "\r\n";
    return request;
}

qsizetype StoredBytes(const QNetworkCookie& cookie) {
    return cookie.name().size() + cookie.value().size() + cookie.domain().size() + cookie.path().size();
}

// The jar of HttpClient's bounds: a cookie set anew goes to the end of the
// list, so the cookies at its front are the ones set longest ago.
class BoundedCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    bool insertCookie(const QNetworkCookie& cookie) override {
        if (cookie.name().size() + cookie.value().size() > HttpClient::kMaxCookieBytes) return false;
        // The base jar also returns false for an expired cookie, after deleting the stored one it
        // matches; nothing was added then, so there is nothing to trim.
        if (!QNetworkCookieJar::insertCookie(cookie)) return false;
        QList<QNetworkCookie> all = allCookies();
        qsizetype bytes = 0;
        for (const QNetworkCookie& c : all) bytes += StoredBytes(c);
        qsizetype drop = 0;
        // Drops from the front until both bounds hold: 65 cookies of 100 bytes lose one, leaving
        // 64 and 6400 bytes. With all dropped both counts are 0, so the index cannot run past the
        // end.
        while (all.size() - drop > HttpClient::kMaxCookies || bytes > HttpClient::kMaxCookieStoreBytes)
            bytes -= StoredBytes(all[drop++]);
        if (drop > 0) {
            all.remove(0, drop);
            setAllCookies(all);
        }
        return true;
    }
};

} // namespace

// The jar belongs to this object through its Qt parent; the read buffer is allocated once and
// reused by each request.
HttpClient::HttpClient(QObject* parent)
    : QObject(parent), cookies_(new BoundedCookieJar(this)), readBuffer_(static_cast<std::size_t>(kReadBufferSize)) {}

HttpClient::~HttpClient() = default;

// The flag makes later requests fail on entry to Exchange. The running one only has its loop told
// to quit here; its exception is thrown from Exchange after this returns.
void HttpClient::Abort() {
    aborted_ = true;
    if (abortCurrent_) abortCurrent_();
}

// No size limit applies, since -1 turns the check off. An announced length of 0 is returned as 0,
// distinct from -1.
std::int64_t HttpClient::Head(const QString& url) {
    const THttpHead head = Exchange("HEAD", url, nullptr, -1);
    return head.ContentLength ? *head.ContentLength : -1;
}

QByteArray HttpClient::Get(const QString& url, std::int64_t maxBytes) {
    QByteArray body;
    GetStreamed(
        url, [&](QByteArrayView chunk) { body.append(chunk); }, maxBytes);
    return body;
}

void HttpClient::GetStreamed(const QString& url, const std::function<void(QByteArrayView)>& sink,
                             std::int64_t maxBytes) {
    // Fires before the address is even checked, so a request that fails at once has still reported
    // its begin.
    if (OnWorkBegin) OnWorkBegin();
    Exchange("GET", url, &sink, maxBytes);
}

// The handlers capture this frame's locals by reference, and readBuffer_ and abortCurrent_ are
// shared by the whole client, so a second request must not start on the same client while one is
// running.
THttpHead HttpClient::Exchange(const char* method, const QString& urlText,
                               const std::function<void(QByteArrayView)>* sink, std::int64_t maxBytes) {
    if (aborted_) Fail(QStringLiteral("request aborted (%1)").arg(urlText));
    const QUrl url(urlText);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        Fail(QStringLiteral("not an http or https address (%1)").arg(urlText));
    const bool tls = scheme == "https";
    if (tls && !QSslSocket::supportsSsl()) Fail(QStringLiteral("TLS is not available (%1)").arg(urlText));
    const QByteArray request = RequestBytes(method, url, tls, *cookies_);
    // A copy, so SetLimits during the request takes effect from the next one.
    const THttpLimits limits = limits_;

    QEventLoop loop;
    ResetWatch resetWatch;
    bool finished = false;
    std::exception_ptr failure;
    // The first outcome wins: a disconnect or timeout after it is ignored. A null pointer means
    // success.
    const auto finish = [&](std::exception_ptr e) {
        if (finished) return;
        finished = true;
        failure = std::move(e);
        loop.quit();
    };
    const auto failWith = [&](const QString& text) {
        finish(std::make_exception_ptr(VeltrikError(ui::ToBytes(WithUrl(text, urlText)))));
    };

    HttpResponseParser parser(std::strcmp(method, "HEAD") == 0);
    parser.OnHead = [&](const THttpHead& head) {
        // Cookies are stored before the status is checked, so those sent with a refused answer are
        // kept too.
        for (const auto& value : head.Values("Set-Cookie"))
            cookies_->setCookiesFromUrl(QNetworkCookie::parseCookies(QByteArray::fromStdString(value)), url);
        // The body of any other answer is not the file: it is not read.
        RequireFileAnswer(head);
        if (maxBytes >= 0 && head.ContentLength && *head.ContentLength > maxBytes)
            throw HttpProtocolError("the answer of " + std::to_string(*head.ContentLength) +
                                    " bytes is longer than the " + std::to_string(maxBytes) + " bytes allowed");
    };
    parser.OnBody = [&](std::string_view piece) {
        const std::int64_t received = parser.BodyBytes();
        // Needed for bodies that announce no length. It stands before the sink, so once the count
        // passes the limit the piece at hand is not handed on; exactly maxBytes is allowed.
        if (maxBytes >= 0 && received > maxBytes)
            throw HttpProtocolError("the answer is longer than the " + std::to_string(maxBytes) + " bytes allowed");
        if (sink) (*sink)(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
        if (OnWork) OnWork(received);
    };

    std::unique_ptr<QTcpSocket> socket(tls ? new QSslSocket : new QTcpSocket);
    // Bounds what Qt holds for a slow sink; beyond it, TCP flow control holds the server back.
    socket->setReadBufferSize(kReadBufferSize);

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(limits.TransferTimeoutMs);
    connect(&idle, &QTimer::timeout, &loop, [&] {
        failWith(QStringLiteral("no data from the server for %1 seconds").arg(Seconds(limits.TransferTimeoutMs)));
    });
    QTimer slow;
    slow.setInterval(limits.LowSpeedWindowMs);
    std::int64_t windowBytes = 0;
    connect(&slow, &QTimer::timeout, &loop, [&] {
        // Catches a trickle that keeps restarting the idle timer: at the defaults, one byte every
        // 20 seconds never idles for 30 but falls far short of 1024 per window.
        if (windowBytes < limits.LowSpeedBytes)
            failWith(QStringLiteral("fewer than %1 bytes from the server in %2 seconds")
                         .arg(limits.LowSpeedBytes)
                         .arg(Seconds(limits.LowSpeedWindowMs)));
        windowBytes = 0;
    });

    // A limit of 0 or less is off.
    const auto touch = [&] {
        if (limits.TransferTimeoutMs > 0) idle.start();
    };

    const auto readSome = [&] {
        // Reads until the socket is empty, as bytes left behind may not be signalled again.
        // Testing finished each time lets an abort from a callback stop the reading.
        while (!finished) {
            const qint64 n = socket->read(readBuffer_.data(), static_cast<qint64>(readBuffer_.size()));
            if (n <= 0) break;
            windowBytes += n;
            touch();
            // Exceptions must not travel through Qt's signal delivery, so they are stored here for
            // Exchange to rethrow.
            try {
                parser.Feed(std::string_view(readBuffer_.data(), static_cast<std::size_t>(n)));
            } catch (const HttpProtocolError& e) {
                failWith(ui::FromBytes(e.what()));
                return;
            } catch (...) {
                finish(std::current_exception()); // the sink's own failure
                return;
            }
            if (parser.Complete()) finish(nullptr);
        }
    };
    const auto ended = [&] {
        // Data may still be buffered when the close is reported, so it is parsed first. The reset
        // test must precede End, which could otherwise accept a cut body as complete.
        readSome();
        if (finished) return;
        if (resetWatch.WasReset()) {
            failWith(QStringLiteral("connection reset by the server after %1 bytes").arg(parser.BodyBytes()));
            return;
        }
        try {
            parser.End();
            finish(nullptr);
        } catch (const HttpProtocolError& e) {
            failWith(ui::FromBytes(e.what()));
        }
    };
    const auto send = [&] {
        resetWatch.Watch(socket->socketDescriptor());
        socket->write(request);
        touch();
    };
    connect(socket.get(), &QIODevice::readyRead, &loop, readSome);
    connect(socket.get(), &QAbstractSocket::disconnected, &loop, ended);
    connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // A close by the server is no failure in itself: it may be what ends the body.
        if (error == QAbstractSocket::RemoteHostClosedError)
            ended();
        else
            failWith(socket->errorString());
    });
    // On a TLS socket, connected comes before the handshake; encrypted comes once it has
    // succeeded.
    if (tls)
        connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, send);
    else
        connect(socket.get(), &QAbstractSocket::connected, &loop, send);

    abortCurrent_ = [&] { failWith(QStringLiteral("request aborted")); };
    struct Cleanup {
        HttpClient& client;
        QTcpSocket& socket;
        // Runs before the locals the handlers capture are destroyed. Signals are disconnected
        // first because abort() can emit disconnected, which would call ended again.
        ~Cleanup() {
            client.abortCurrent_ = nullptr;
            socket.disconnect();
            socket.abort();
        }
    } cleanup{*this, *socket};

    // Started before connecting, so both timers also cover name lookup, connection and handshake.
    touch();
    if (limits.LowSpeedWindowMs > 0) slow.start();
    const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));
    if (tls)
        static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
    // Connecting may already have failed inside the call. The loop would then never return, as
    // finish quits it only once and that quit came before exec.
    if (!finished) loop.exec();
    idle.stop();
    slow.stop();
    if (failure) std::rethrow_exception(failure);
    return parser.Head();
}

} // namespace veltrik::ui
