#pragma once
// The updater's HTTP client: HTTP/1.1 over a TCP or TLS socket (certificates
// verified), fixed request headers, cookies kept (within the bounds below),
// redirects not followed, one connection per request. Requests run on a local
// event loop, so the windows keep painting and taking input meanwhile.
//
// The response is read by HttpResponseParser: a body is complete only when
// its framing says so, any answer but a 200 (RequireFileAnswer) stops the
// reading at the headers, and a request fails when the server stops sending,
// sends too slowly, or sends more than the caller allows.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QNetworkCookieJar;

namespace veltrik {
struct THttpHead;
}

namespace veltrik::ui {

// A limit of 0 or less is off.
struct THttpLimits {
    // A request fails when no byte arrives for this long.
    int TransferTimeoutMs = 30000;
    // A request fails when fewer than LowSpeedBytes arrive in any window of
    // LowSpeedWindowMs, counted from the request's start.
    std::int64_t LowSpeedBytes = 1024;
    int LowSpeedWindowMs = 30000;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Every function below throws VeltrikError with the failure's text (a
    // connection failure, an answer other than 200, a redirect, a body cut
    // short or malformed, a body longer than allowed, a stall, an abort).

    // The length the server gives in its answer to HEAD; -1 without one.
    std::int64_t Head(const QString& url);
    // The whole body of a GET; maxBytes -1 allows any length.
    QByteArray Get(const QString& url, std::int64_t maxBytes = -1);
    // A GET whose body goes to `sink` as it arrives; the sink may throw,
    // which ends the transfer and is thrown on unchanged. A body longer than
    // maxBytes (-1: any length) fails as soon as that shows, at the headers
    // when they give the length.
    void GetStreamed(const QString& url, const std::function<void(QByteArrayView)>& sink, std::int64_t maxBytes = -1);

    // Ends the running request at once ("request aborted"); every later
    // request fails the same way. For a window that is closing.
    void Abort();
    bool Aborted() const { return aborted_; }

    // Progress reports of GetStreamed: the transfer's begin and the bytes
    // received so far after every piece.
    std::function<void()> OnWorkBegin;
    std::function<void(std::int64_t)> OnWork;

    // The most bytes taken from the connection at a time.
    static constexpr qint64 kReadBufferSize = 1 << 20;

    // Cookies: a cookie whose name and value pass kMaxCookieBytes is not
    // kept; beyond kMaxCookies cookies or kMaxCookieStoreBytes in all (name,
    // value, domain and path), the cookies set longest ago are dropped; the
    // "Cookie:" line of a request never passes kMaxCookieLineBytes, and a
    // cookie that does not fit stays out of it. No real server comes near
    // these; a hostile one cannot make the store or the requests grow.
    static constexpr qsizetype kMaxCookieBytes = 4096;
    static constexpr qsizetype kMaxCookies = 64;
    static constexpr qsizetype kMaxCookieStoreBytes = 64 * 1024;
    static constexpr qsizetype kMaxCookieLineBytes = 16 * 1024;

    void SetLimits(const THttpLimits& limits) { limits_ = limits; }
    const THttpLimits& Limits() const { return limits_; }
    void SetTransferTimeout(int milliseconds) { limits_.TransferTimeoutMs = milliseconds; }

private:
    // One request on a fresh connection; returns the final head.
    THttpHead Exchange(const char* method, const QString& url, const std::function<void(QByteArrayView)>* sink,
                       std::int64_t maxBytes);

    QNetworkCookieJar* cookies_;
    THttpLimits limits_;
    std::vector<char> readBuffer_;
    std::function<void()> abortCurrent_;
    bool aborted_ = false;
};

} // namespace veltrik::ui
