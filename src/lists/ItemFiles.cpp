#include "lists/ItemFiles.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/FileLock.h"
#include "common/LineFile.h"
#include "common/Path.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrik {
namespace {

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The backups of the file at `path`: "<name>.<YYYYmmdd-HHMMSS>", "-2" ...
// within a second, the newest kBackupsKept kept; a backup that fails
// refuses the write.
BackupStore BackupsOf(const std::string& path) {
    TBackupNaming naming;
    naming.Folder = BuildPath(kBackupFolder);
    naming.Name = FileNameOf(path);
    naming.NumberMark = '-';
    naming.Kept = kBackupsKept;
    naming.Refusal = [path](int err) {
        return "Die Datei \"" + PathText(path) + "\" wird nicht geschrieben: ihre Sicherung in \"" +
               std::string(kBackupFolder) + "\" ist nicht m\xF6glich (" + SystemReason(err ? err : EIO) + ").";
    };
    return BackupStore(std::move(naming));
}

// Removes the backup of a write that failed: the file is still what it holds.
struct BackupOfFailedWrite {
    std::optional<std::string> Path;
    bool Written = false;
    ~BackupOfFailedWrite() {
        if (Path && !Written) ::unlink(Path->c_str());
    }
};

} // namespace

bool ReplaceItemFile(const std::string& path, const ComposeItemFile& compose,
                     const std::function<void()>& waitingForLock) {
    const FileLock lock(path, waitingForLock);
    std::optional<std::string> current;
    if (FileExists(path)) current = ReadWholeFile(path);
    const std::string* const bytes = compose(current);
    if (!bytes) return false;
    // A target that may not be written is refused before the backup.
    AtomicFile file(path);
    // The backup is a second name of the file where it can be: the write
    // replaces the file by a new one, so the old one stays as it is.
    const BackupStore backups = BackupsOf(path);
    BackupOfFailedWrite backup;
    if (current) backup.Path = backups.Keep(*current, path);
    file.Write(*bytes);
    file.Commit();
    backup.Written = true;
    // A write that went into the old file itself (not a new one renamed
    // over it) would have changed a backup that shares it: copied then.
    struct stat kept {}, now {};
    if (backup.Path && ::stat(backup.Path->c_str(), &kept) == 0 && ::stat(path.c_str(), &now) == 0 &&
        kept.st_dev == now.st_dev && kept.st_ino == now.st_ino) {
        ::unlink(backup.Path->c_str());
        backup.Path = backups.Keep(*current, path, /*linkFile=*/false);
    }
    if (backup.Path) backups.Prune();
    return true;
}

std::vector<TBackup> ListBackups(const std::string& path) { return BackupsOf(path).List(); }

void RestoreBackup(const std::string& path, const TBackup& backup, const std::function<void()>& waitingForLock) {
    const std::string bytes = ReadWholeFile(backup.Path);
    ReplaceItemFile(
        path, [&](const std::optional<std::string>&) { return &bytes; },
        waitingForLock);
}

} // namespace veltrik
