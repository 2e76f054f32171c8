#include "updater/Updater.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "common/SettingsFile.h"
#include "updater/DownloadList.h"

#include <cstdio>

namespace veltrik {
namespace {

class BusyScope {
public:
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

} // namespace

void CheckReceivedSize(const std::string& url, std::int64_t received, std::int64_t announced, std::int64_t maxUnsized) {
    if (announced >= 0 && received != announced)
        throw VeltrikError("\"" + url + "\": received " + std::to_string(received) + " bytes where HEAD announced " +
                           std::to_string(announced));
    if (announced < 0 && received > maxUnsized)
        throw VeltrikError("\"" + url + "\": more than " + std::to_string(maxUnsized) + " bytes");
}

Updater::Updater(IUpdaterPort& port, std::string baseUrl) : port_(port), baseUrl_(std::move(baseUrl)) {}

void Updater::SetView(std::string TUpdaterView::*field, std::string text) {
    view_.*field = std::move(text);
    port_.ViewChanged(view_);
}

void Updater::SetUpdateVisible(bool visible) {
    view_.UpdateVisible = visible;
    port_.ViewChanged(view_);
}

void Updater::CheckForUpdate() {
    if (busy_) return;
    BusyScope scope(busy_);
    RemoveStaleDownloads(".");
    lastRunUnfinished_ = FileExists(BuildPath(kUnfinishedRunFileName));
    if (lastRunUnfinished_) port_.ShowNotice(kUnfinishedRunNotice);
    Check();
}

void Updater::Check() {
    // A check that fails leaves no server version to run an update on, even
    // when an earlier check read one.
    serverVersionKnown_ = false;
    settings_.Clear();
    info_.Clear();
    downloads_.Clear();
    settings_.Assign(ReadSettingsLines(BuildPath(kSettingsFileName)));
    try {
        port_.DownloadToStrings(baseUrl_ + "info.txt", info_);
    } catch (const VeltrikError& e) {
        // The check goes on: line 0 of the empty list reports itself.
        port_.ShowError(e.what());
    }
    SetView(&TUpdaterView::InstalledVersion, settings_.At(kVersionLine));
    const std::string& server = info_.At(0);
    CheckServerVersion(server);
    SetView(&TUpdaterView::ServerVersion, server);
    serverVersionKnown_ = true;
    SetUpdateVisible(false);
    SetView(&TUpdaterView::UpdateAvailable, "No");
    if (UpdateAvailable(view_.InstalledVersion, view_.ServerVersion) || lastRunUnfinished_) {
        SetView(&TUpdaterView::UpdateAvailable, "Yes");
        SetUpdateVisible(true);
    }
}

void Updater::RunUpdate() {
    if (busy_) return;
    // Without a version from the server the run would blank line 3.
    if (!serverVersionKnown_) throw VeltrikError("no server version was read from \"info.txt\": nothing to update");
    BusyScope scope(busy_);
    try {
        port_.DownloadToStrings(baseUrl_ + "down.txt", downloads_);
    } catch (const VeltrikError& e) {
        // Nothing is fetched and the version is not recorded, so the update
        // stays on offer.
        port_.ShowError(e.what());
        return;
    }
    // The whole list is checked before the first file is fetched: a bad
    // entry late in it leaves the folder as it was, not half updated.
    TargetFolders folders(".");
    const std::vector<TDownloadEntry> entries = ResolveDownloadList(downloads_.Lines(), folders);
    WriteFileAtomically(BuildPath(kUnfinishedRunFileName),
                        "Ein Update auf " + view_.ServerVersion + " hat begonnen und ist nicht zu Ende gekommen.\r\n");
    port_.RunTransfers([&] {
        for (std::size_t i = 0; i < entries.size(); ++i)
            FetchEntry(entries[i], i + 1 < entries.size() ? &entries[i + 1] : nullptr, folders);
    });
    // The run may have taken long; the main program may have stored its
    // folders since the check read the file.
    TakeSettingsFileAsItIsNow(BuildPath(kSettingsFileName), settings_);
    settings_.Set(kVersionLine, view_.ServerVersion);
    CheckSettingsLinesFit(BuildPath(kSettingsFileName), settings_.Lines());
    WriteLineFile(BuildPath(kSettingsFileName), settings_.Lines());
    // The run came to its end: the folder is whole again.
    const std::string marker = BuildPath(kUnfinishedRunFileName);
    if (std::remove(marker.c_str()) != 0 && FileExists(marker))
        port_.ShowError("\"" + marker +
                        "\" l\xE4sst sich nicht l\xF6schen: der n\xE4" "chste Start meldet das Update als "
                        "abgebrochen.");
    lastRunUnfinished_ = false;
    Check();
}

void Updater::FetchEntry(const TDownloadEntry& entry, const TDownloadEntry* next, TargetFolders& folders) {
    const std::string url = baseUrl_ + EntryUrlPath(entry.Name);
    const std::int64_t total = port_.HeadTotalSize(url);
    // Checked again right before the file is made: the folders may have
    // changed since the list was, also while the server answered.
    folders.Check(entry.TargetPath);
    TargetFile file(entry.TargetPath, kDownloadTempTag);
    port_.TransferStarted(total, file);
    try {
        port_.GetInto(url, file, total >= 0 ? total : maxUnsizedBody_);
        CheckReceivedSize(url, file.Size(), total, maxUnsizedBody_);
        // The next file's length is asked for while this one is stored.
        if (next) port_.HeadAhead(baseUrl_ + EntryUrlPath(next->Name));
        file.Commit();
    } catch (...) {
        file.Discard();
        port_.TransferEnded(false);
        throw;
    }
    port_.TransferEnded(true);
}

} // namespace veltrik
