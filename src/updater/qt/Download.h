#pragma once
// Fetches small texts of the update server ("info.txt", "down.txt") into
// memory, with its own HTTP client.
#include "common/LineList.h"
#include "updater/qt/CurlClient.h"

#include <cstdint>
#include <string>

namespace veltrik::ui {

class TDownload {
public:
    // The texts are small: a longer answer fails instead of filling memory.
    static constexpr std::int64_t kMaxTextSize = 1 << 20;

    TDownload() = default;

    // The body of a GET of the URL. A failure (also an answer longer than
    // kMaxTextSize, or one that takes longer than the limits'
    // TextDeadlineMs) throws VeltrikError naming the URL.
    std::string DownloadToMemory(const std::string& url);
    // DownloadToMemory split into lines replaces the list. On failure the
    // list is left untouched.
    void DownloadToStrings(const std::string& url, LineList& lines);

    void SetLimits(const THttpLimits& limits) { client_.SetLimits(limits); }
    // Ends the running request at once and fails every later one.
    void Abort() { client_.Abort(); }

private:
    CurlClient client_;
};

} // namespace veltrik::ui
