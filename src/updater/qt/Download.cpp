#include "updater/qt/Download.h"

#include "common/Error.h"
#include "common/LineFile.h"

#include <exception>
#include <string_view>

namespace veltrik::ui {

void TDownload::DownloadToMemory(const QString& url) {
    buffer_.clear();
    try {
        buffer_ = client_.Get(url, maxSize_);
    } catch (const VeltrikError&) {
        throw;
    } catch (const std::exception& e) {
        throw VeltrikError(e.what());
    }
}

void TDownload::DownloadToStrings(const QString& url, LineList& lines) {
    DownloadToMemory(url);
    lines.Assign(SplitLines(std::string_view(buffer_.constData(), static_cast<std::size_t>(buffer_.size()))));
}

} // namespace veltrik::ui
