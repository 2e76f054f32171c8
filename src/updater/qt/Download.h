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

    // Empties the buffer, then GETs the URL into it. A failure (also an
    // answer longer than the maximum size, or one that takes longer than the
    // limits' TextDeadlineMs) throws VeltrikError naming the URL.
    void DownloadToMemory(const std::string& url);
    // DownloadToMemory, then the buffer split into lines replaces the list.
    // On failure the list is left untouched.
    void DownloadToStrings(const std::string& url, LineList& lines);
    const std::string& Buffer() const { return buffer_; }

    void SetMaxSize(std::int64_t bytes) { maxSize_ = bytes; }
    void SetLimits(const THttpLimits& limits) { client_.SetLimits(limits); }
    // Ends the running request at once and fails every later one.
    void Abort() { client_.Abort(); }

private:
    CurlClient client_;
    std::string buffer_;
    std::int64_t maxSize_ = kMaxTextSize;
};

} // namespace veltrik::ui
