#pragma once
// Fetches small texts of the update server ("info.txt", "down.txt") into
// memory, with its own HTTP client.
#include "common/LineList.h"
#include "updater/HttpClient.h"

#include <QByteArray>
#include <QString>

namespace veltrik::updater {

class TDownload {
public:
    TDownload() = default;

    // Empties the error text and the buffer, then GETs the URL into the
    // buffer. On failure stores its text in LastErrorText and returns false.
    bool DownloadToMemory(const QString& url);
    // DownloadToMemory, then the buffer split into lines replaces the list.
    // On failure the list is left untouched.
    bool DownloadToStrings(const QString& url, LineList& lines);
    const QString& LastErrorText() const { return lastError_; }
    const QByteArray& Buffer() const { return buffer_; }

private:
    THttpClient client_;
    QByteArray buffer_;
    QString lastError_;
};

} // namespace veltrik::updater
