/*
 * Fetches a text with a size cap through the HTTP client and lets failures out as VeltrikError.
 */
#include "updater/qt/Download.h"

#include "common/Error.h"
#include "common/LineFile.h"

#include <exception>

namespace veltrik::ui {

std::string TDownload::DownloadToMemory(const std::string& url) {
    try {
        return client_.Get(url, kMaxTextSize);
    } catch (const VeltrikError&) {
        // Caught first, so the handler below does not wrap it again.
        throw;
    } catch (const std::exception& e) {
        throw VeltrikError(e.what());
    }
}

void TDownload::DownloadToStrings(const std::string& url, LineList& lines) {
    lines.Assign(SplitLines(DownloadToMemory(url)));
}

} // namespace veltrik::ui
