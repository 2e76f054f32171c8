#pragma once
// The one whole-file write of an item database file, and its backups.
//
// Every write takes the file's lock (FileLock), reads the file as it is now,
// lets the caller compose the new bytes from it and, before the new file
// replaces the old one, keeps the old one in the backup folder of the
// working folder (kBackupFolder) as "<name>.<YYYYmmdd-HHMMSS>" (with "-2",
// "-3" ... when that name is taken within the same second); the newest
// kBackupsKept of a file stay. No backup, no write.
#include "common/Backups.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

inline constexpr std::size_t kBackupsKept = 20;

// Gets the file's bytes as they are under the lock (none when it is
// missing) and gives the bytes to write, or nullptr to leave the file as it
// is. The bytes are the caller's (no copy of a large file is made) and must
// live until ReplaceItemFile returns.
using ComposeItemFile = std::function<const std::string*(const std::optional<std::string>& current)>;

// Returns whether the file was written. Throws VeltrikError (path and
// reason): the lock not taken, the file not read, the backup not made (the
// file then is left as it is), the write failed (the old file stays whole,
// the backup made for it is removed again). `waitingForLock` runs when
// another program holds the lock and the write waits for it.
bool ReplaceItemFile(const std::string& path, const ComposeItemFile& compose,
                     const std::function<void()>& waitingForLock = {});

// The backups of the file at `path` (by its name), newest first; none when
// the backup folder is missing. BackupTimeText (common/Backups.h) gives
// their time.
std::vector<TBackup> ListBackups(const std::string& path);
// Puts the backup's bytes in the file's place: a write like any other, so
// the file's version before the restore is kept as a backup too.
void RestoreBackup(const std::string& path, const TBackup& backup, const std::function<void()>& waitingForLock = {});

} // namespace veltrik
