#pragma once
// The updater's HTTP client: HTTP/1.1, fixed request headers, cookies kept,
// redirects not followed, TLS certificates verified. Requests run on a local
// event loop, so the windows keep painting and taking input meanwhile.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace veltrik::updater {

class THttpClient : public QObject {
    Q_OBJECT
public:
    explicit THttpClient(QObject* parent = nullptr);

    // Every function below throws VeltrikError with the failure's text (a
    // connection failure, an error status, a redirect, a body cut short).

    // The length the server gives in its answer to HEAD; -1 without one.
    std::int64_t Head(const QString& url);
    // The whole body of a GET.
    QByteArray Get(const QString& url);
    // A GET whose body goes to `sink` as it arrives; the sink may throw,
    // which cancels the transfer and is thrown on.
    void GetStreamed(const QString& url, const std::function<void(QByteArrayView)>& sink);

    // Progress reports of GetStreamed: the transfer's begin and the bytes
    // received so far after every chunk.
    std::function<void()> OnWorkBegin;
    std::function<void(std::int64_t)> OnWork;

    // The most bytes a reply holds before they are taken out of it.
    static constexpr qint64 kReadBufferSize = 1 << 20;
    // A request fails when no data arrives for this long.
    static constexpr int kTransferTimeoutMs = 30000;
    void SetTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }

private:
    QNetworkRequest MakeRequest(const QString& url) const;
    void Wait(QNetworkReply* reply);
    void CheckReply(QNetworkReply* reply, const QString& url) const;

    QNetworkAccessManager* manager_;
    int transferTimeoutMs_ = kTransferTimeoutMs;
};

} // namespace veltrik::updater
