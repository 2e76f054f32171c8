#pragma once
// The updater's check and download run, independent of the window toolkit.
// The window implements IUpdaterPort: HTTP, labels, progress bar and timer.
#include "common/LineList.h"
#include "updater/DownloadList.h"
#include "updater/TargetFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace veltrik {

// What the window's value labels show.
struct TUpdaterView {
    std::string InstalledVersion; // shown by "version"
    std::string ServerVersion;    // shown by "version2"
    std::string UpdateAvailable;  // shown by "update1": "Yes", "No" or empty
    bool UpdateVisible = false;   // the "Update" label
};

class IUpdaterPort {
public:
    virtual ~IUpdaterPort() = default;

    // The download object for "info.txt" and "down.txt": the lines replace
    // the list. Throws VeltrikError naming the URL on failure, and the list
    // is left untouched then.
    virtual void DownloadToStrings(const std::string& url, LineList& lines) = 0;

    // The window's HTTP client. HeadTotalSize returns the length the server
    // gives, -1 without one; both throw VeltrikError with the failure's text.
    // GetInto writes the body into the file as it arrives and fails as soon
    // as it grows beyond maxBytes, or when the request is cut short.
    virtual std::int64_t HeadTotalSize(const std::string& url) = 0;
    virtual void GetInto(const std::string& url, TargetFile& file, std::int64_t maxBytes) = 0;
    // A hint within RunTransfers: HeadTotalSize of `url` comes next, after
    // the file before is stored. A port may send the request now, so that
    // storing the file overlaps the server's answer; the requests reach the
    // server in the same order either way.
    virtual void HeadAhead(const std::string& /*url*/) {}

    // The progress display of a file, told once the file was created: the
    // bar's range, and the file's growing size shown from then on.
    virtual void TransferStarted(std::int64_t totalSize, const TargetFile& file) = 0;
    // The file's end; `complete` shows "Done" and fills the bar.
    virtual void TransferEnded(bool complete) = 0;

    // Runs `work`, the fetches of a whole download list, where the port's
    // transfers are made, and returns when it has ended, throwing what it
    // threw. `work` calls only HeadTotalSize, HeadAhead, GetInto,
    // TransferStarted and TransferEnded of the port; a port whose transfers
    // run on a thread of their own runs it there, and then takes those calls
    // on that thread.
    virtual void RunTransfers(const std::function<void()>& work) { work(); }

    virtual void ShowError(const std::string& text) = 0;
    // A message that is no error, for the user to read.
    virtual void ShowNotice(const std::string& text) = 0;
    virtual void ViewChanged(const TUpdaterView& view) = 0;
};

// The body received for URL against the length HEAD announced (-1 for
// none): a different length, or more than maxUnsized bytes without an
// announced length, throws VeltrikError naming the URL.
void CheckReceivedSize(const std::string& url, std::int64_t received, std::int64_t announced, std::int64_t maxUnsized);

// The file a run puts into the working folder before it fetches the first
// file and removes at its complete end: found at the next start, it tells
// that the folder may be half updated.
inline constexpr const char* kUnfinishedRunFileName = "update.unfinished";
// What the next start says then.
inline constexpr const char* kUnfinishedRunNotice =
    "Das letzte Update wurde abgebrochen: der Ordner ist vielleicht nur zum Teil aktualisiert. \"Update\" holt "
    "es noch einmal.";

class Updater {
public:
    Updater(IUpdaterPort& port, std::string baseUrl);

    // A file of unknown size fails when its body grows beyond this.
    static constexpr std::int64_t kMaxUnsizedBody = std::int64_t{4} << 30;

    // Removes the temporary files a killed run left; a run that did not
    // come to its end (kUnfinishedRunFileName) is told of and the update
    // offered again even when the versions match. Then reads "conf.ini",
    // fetches "info.txt" and compares the versions. A failed fetch is shown
    // through the port and the check goes on; a missing settings file or
    // line, a settings file over kMaxSettingsFileBytes (left as it is) and a
    // server version that may not be recorded (too long, control
    // characters) throw VeltrikError (the rest of the check is skipped).
    void CheckForUpdate();

    // Fetches every entry of "down.txt", then records the server's version
    // in line 3 of "conf.ini" and checks again. From the first fetch to the
    // recorded version kUnfinishedRunFileName stays in the folder, so a run
    // cut short (by "X", a failure or the end of the process) is told of at
    // the next start. A failed "down.txt" ends the
    // run after its error; a refused entry anywhere in the list throws
    // VeltrikError before anything is fetched (ResolveDownloadList), a failed
    // entry throws and ends the run; "conf.ini" stays unchanged either way. A file whose HEAD gave a length
    // must arrive with exactly that many bytes. Does nothing while a run or a
    // check is in progress; throws VeltrikError when no check has read a
    // server version yet.
    void RunUpdate();

    void SetMaxUnsizedBody(std::int64_t bytes) { maxUnsizedBody_ = bytes; }

    bool Busy() const { return busy_; }
    const TUpdaterView& View() const { return view_; }
    const LineList& SettingsLines() const { return settings_; }
    const LineList& InfoLines() const { return info_; }
    const LineList& DownloadLines() const { return downloads_; }
    const std::string& BaseUrl() const { return baseUrl_; }

private:
    void Check();
    void SetView(std::string TUpdaterView::*field, std::string text);
    void SetUpdateVisible(bool visible);
    // `next`: the entry fetched after it, if any.
    void FetchEntry(const TDownloadEntry& entry, const TDownloadEntry* next, TargetFolders& folders);

    IUpdaterPort& port_;
    std::string baseUrl_;
    TUpdaterView view_;
    LineList settings_;  // the lines of "conf.ini"
    LineList info_;      // the lines of "info.txt"
    LineList downloads_; // the download list
    bool busy_ = false;
    bool serverVersionKnown_ = false;
    bool lastRunUnfinished_ = false;
    std::int64_t maxUnsizedBody_ = kMaxUnsizedBody;
};

} // namespace veltrik
