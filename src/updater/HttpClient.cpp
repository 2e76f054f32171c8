/*
 * Gives callers plain blocking calls over Qt's asynchronous network classes. Each request is built
 * by MakeRequest, started on the one shared manager, waited for in a nested event loop and judged
 * by CheckReply, which turns a bad outcome into a VeltrikError. GetStreamed hands the body on
 * while it arrives, and Get is the same transfer with a sink that appends to a byte array. Other
 * events of the thread are handled during the wait, so code outside can run before a call returns.
 */
#include "updater/HttpClient.h"

#include "common/Error.h"
#include "common/qt/QtText.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <exception>
#include <memory>

namespace veltrik::updater {
namespace {

// A reply that is aborted and freed however the request ends.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply) return;
        // Cut the signals first: abort() emits finished, and in GetStreamed the locals that the
        // drain slot refers to are already destroyed when the reply goes.
        reply->disconnect();
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

bool IsSuccessStatus(int status) { return status >= 200 && status <= 299; }

// Gives 0 when no status was received, for instance after a failed connection.
int StatusOf(const QNetworkReply* reply) {
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return v.isValid() ? v.toInt() : 0;
}

[[noreturn]] void Fail(const QString& text) { throw VeltrikError(ui::ToBytes(text)); }

} // namespace

THttpClient::THttpClient(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    manager_->setCookieJar(new QNetworkCookieJar(manager_));
    // A redirect comes back as an ordinary answer, and CheckReply then refuses it because a 302,
    // say, is outside 200 to 299.
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QNetworkRequest THttpClient::MakeRequest(const QString& url) const {
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    request.setRawHeader("Accept", "text/html, */*");
    // The files are stored as the server holds them; no transparent
    // decompression, so lengths and bytes agree.
    request.setRawHeader("Accept-Encoding", "identity");
    // A server that stops sending for this long fails the request instead
    // of holding the updater forever.
    request.setTransferTimeout(transferTimeoutMs_);
    return request;
}

void THttpClient::Wait(QNetworkReply* reply) {
    // A finished reply does not emit finished again, so entering the loop here would never end.
    if (reply->isFinished()) return;
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void THttpClient::CheckReply(QNetworkReply* reply, const QString& url) const {
    const int status = StatusOf(reply);
    // Tested before error(), because Qt also reports an error for a status such as 404 and the
    // status line says more.
    if (status != 0 && !IsSuccessStatus(status)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The two-argument arg() fills both places in one pass, so a percent escape in the URL is
        // not taken for a place marker.
        Fail(QStringLiteral("HTTP/1.1 %1 %2 (%3)").arg(status).arg(reason, url));
    }
    // The reply is only ever cancelled by the transfer timeout: a failing
    // sink is reported before the reply is looked at.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        Fail(QStringLiteral("no data from the server for %1 seconds (%2)")
                 .arg(QString::number(transferTimeoutMs_ / 1000.0), url));
    if (reply->error() != QNetworkReply::NoError) {
        const QString text = reply->errorString();
        Fail(text.contains(url) ? text : QStringLiteral("%1 (%2)").arg(text, url));
    }
    // A request can end without an error and without a status, as with a URL whose scheme is not
    // HTTP.
    if (status == 0) Fail(QStringLiteral("no HTTP answer (%1)").arg(url));
}

std::int64_t THttpClient::Head(const QString& url) {
    ReplyPtr reply(manager_->head(MakeRequest(url)));
    Wait(reply.get());
    CheckReply(reply.get(), url);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) return -1;
    bool ok = false;
    const qlonglong n = length.toLongLong(&ok);
    // A length that does not parse or is negative counts as not given.
    return ok && n >= 0 ? n : -1;
}

QByteArray THttpClient::Get(const QString& url) {
    QByteArray body;
    GetStreamed(url, [&](QByteArrayView chunk) { body.append(chunk); });
    return body;
}

void THttpClient::GetStreamed(const QString& url, const std::function<void(QByteArrayView)>& sink) {
    ReplyPtr reply(manager_->get(MakeRequest(url)));
    // Once the buffer is full Qt stops reading from the socket until drain takes bytes out, which
    // bounds the memory a large file needs.
    reply->setReadBufferSize(kReadBufferSize);
    if (OnWorkBegin) OnWorkBegin();
    // Holds what the sink threw, since an exception must not travel through Qt's event loop; it is
    // thrown on after the wait.
    std::exception_ptr failure;
    std::int64_t received = 0;
    QNetworkReply* r = reply.get();
    const auto drain = [&] {
        // The body of an error answer is not the file.
        const int status = StatusOf(r);
        const bool keep = !failure && (status == 0 || IsSuccessStatus(status));
        while (r->bytesAvailable() > 0) {
            const QByteArray chunk = r->read(kReadBufferSize);
            if (chunk.isEmpty()) break;
            // Unwanted bytes are still read out, otherwise a full buffer would stall the transfer
            // before it finished.
            if (!keep) continue;
            try {
                sink(chunk);
            } catch (...) {
                failure = std::current_exception();
                r->abort();
                return;
            }
            received += chunk.size();
            if (OnWork) OnWork(received);
        }
    };
    connect(r, &QNetworkReply::readyRead, this, drain);
    Wait(r);
    // The last bytes may still be in the buffer when the reply finishes. An aborted reply is
    // closed and cannot be read.
    if (!failure && r->isOpen()) drain();
    // Has to come before CheckReply, which would word the cancellation left by abort() as a server
    // timeout.
    if (failure) std::rethrow_exception(failure);
    CheckReply(r, url);
    const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qlonglong expected = length.isValid() ? length.toLongLong(&ok) : -1;
    // Only a shortfall against a given length fails: 900 bytes of 1000 throw, while a body without
    // a usable length passes.
    if (ok && expected >= 0 && received < expected)
        Fail(QStringLiteral("connection closed after %1 of %2 bytes (%3)").arg(received).arg(expected).arg(url));
}

} // namespace veltrik::updater
