#pragma once
// The one store of backups: files in a backup folder, each under a name of
// its own, "<name>.<YYYYmmdd-HHMMSS><mark><number><extension>" (the number,
// 2, 3 ..., only for further backups within the same second, after the
// highest that second has, so that the names sort as the backups were
// made). A backup never replaces another file, and it appears whole or not
// at all.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

// The backup folder of the working folder, beside conf.ini: where the item
// database files' backups and the rows a replacing push overwrote are kept.
inline constexpr std::string_view kBackupFolder = "backup";

struct TBackup {
    std::string Path;    // in the backup folder
    std::string Stamp;   // "YYYYmmdd-HHMMSS" of the name
    unsigned Number = 1; // 2, 3 ... for further backups within that second
    std::uintmax_t Size = 0;
};

// How a store names and keeps its backups.
struct TBackupNaming {
    std::string Folder;    // the backup folder as BuildPath gives it; made when missing
    std::string Name;      // before the stamp ("item_db2.txt": "item_db2.txt.<stamp>")
    char NumberMark = '-'; // before the number: "-2" or "_2"
    std::string Extension; // after stamp and number: none or ".txt"
    std::size_t Kept = 0;  // the newest Prune keeps; 0 keeps all
    unsigned Mode = 0666;  // of a backup written (before the umask) of no file
    // The message of a failure from the system's reason (an errno value);
    // none gives the store's own, naming the folder or the file.
    std::function<std::string(int err)> Refusal;
    // The stamps' clock, read as local time; std::time when none.
    std::function<std::time_t()> Clock;
};

// Most backups of one name within one second.
inline constexpr unsigned kMostBackupsPerSecond = 1000;

class BackupStore {
public:
    explicit BackupStore(TBackupNaming naming);

    // Keeps `bytes` as a new backup and returns its path. `ofFile`, when
    // given, is the file that holds these bytes now: the backup is no more
    // readable than it, and with `linkFile` it is a second name of that
    // file where the file system allows one (a later write must then
    // replace the file by a new one, not change it). Otherwise the bytes
    // are written beside under a temporary name, synced, and linked to the
    // backup's name, or where there are no links written in its place.
    // Throws VeltrikError (Refusal's message, or the folder or file and the
    // reason); a failed backup leaves no file behind.
    std::string Keep(std::string_view bytes, const std::string& ofFile = {}, bool linkFile = true) const;

    // The store's backups, newest first; none when the folder is missing.
    // Files of other names are no backups of this store.
    std::vector<TBackup> List() const;

    // Removes all but the newest Kept (nothing when Kept is 0).
    void Prune() const;

private:
    std::string PathOf(const std::string& stamp, unsigned number) const;

    TBackupNaming naming_;
};

// "21.12.2026 13:45:10" of a backup's name.
std::string BackupTimeText(const TBackup& backup);

} // namespace veltrik
