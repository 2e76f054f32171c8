#include "updater/qt/Download.h"

#include "common/Error.h"
#include "common/LineFile.h"

#include <exception>

namespace veltrik::ui {

void TDownload::DownloadToMemory(const std::string& url) {
    buffer_.clear();
    try {
        buffer_ = client_.Get(url, maxSize_);
    } catch (const VeltrikError&) {
        throw;
    } catch (const std::exception& e) {
        throw VeltrikError(e.what());
    }
}

void TDownload::DownloadToStrings(const std::string& url, LineList& lines) {
    DownloadToMemory(url);
    lines.Assign(SplitLines(buffer_));
}

} // namespace veltrik::ui
