/*
 * Fetches a URL into a buffer and, on request, splits that into lines. Exceptions derived from
 * std::exception become a false result plus a stored text, so callers check the return value.
 */
#include "updater/Download.h"

#include "common/LineFile.h"
#include "common/qt/QtText.h"

#include <exception>
#include <string_view>

namespace veltrik::updater {

namespace {
bool Fail(QString& lastError, const std::exception& e) {
    lastError = ui::FromBytes(e.what());
    return false;
}
} // namespace

bool TDownload::DownloadToMemory(const QString& url) {
    lastError_.clear();
    buffer_.clear();
    try {
        buffer_ = client_.Get(url, maxSize_);
        return true;
    } catch (const std::exception& e) {
        buffer_.clear();
        return Fail(lastError_, e);
    }
}

bool TDownload::DownloadToStrings(const QString& url, LineList& lines) {
    // The fetch has already stored its error text, and the list has not been touched yet.
    if (!DownloadToMemory(url)) return false;
    try {
        lines.Assign(SplitLines(std::string_view(buffer_.constData(), static_cast<std::size_t>(buffer_.size()))));
        return true;
    } catch (const std::exception& e) {
        return Fail(lastError_, e);
    }
}

} // namespace veltrik::updater
