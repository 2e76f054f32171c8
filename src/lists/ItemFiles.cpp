#include "lists/ItemFiles.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/FileLock.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "common/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrik {
namespace {

constexpr unsigned kMostPerSecond = 1000;

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BackupFolderPath() { return BuildPath(kBackupFolder); }

[[noreturn]] void BackupFailed(const std::string& path, int err) {
    throw VeltrikError("Die Datei \"" + PathText(path) + "\" wird nicht geschrieben: ihre Sicherung in \"" +
                       std::string(kBackupFolder) + "\" ist nicht m\xF6glich (" + SystemReason(err ? err : EIO) +
                       ").");
}

std::string StampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// The stamp and number of a backup's name after "<name>.", or none.
std::optional<TBackup> ParseBackupName(std::string_view rest) {
    if (rest.size() < 15 || !AllDecimalDigits(rest.substr(0, 8)) || rest[8] != '-' ||
        !AllDecimalDigits(rest.substr(9, 6)))
        return std::nullopt;
    TBackup backup;
    backup.Stamp = std::string(rest.substr(0, 15));
    if (rest.size() > 15) {
        const std::string_view number = rest.substr(16);
        const std::optional<unsigned> counted = ReadDecimal<unsigned>(number, Sign::None);
        if (rest[15] != '-' || !counted || number.size() > 4 || *counted < 2) return std::nullopt;
        backup.Number = *counted;
    }
    return backup;
}

// Keeps the file's current bytes as a new backup; returns its path. A name
// taken already (within the same second) is never written over.
std::string MakeBackup(const std::string& path, const std::string& bytes, bool copy = false) {
    const std::string folder = BackupFolderPath();
    struct stat st {};
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) BackupFailed(path, errno);
    if (::stat(folder.c_str(), &st) != 0) BackupFailed(path, errno);
    if (!S_ISDIR(st.st_mode)) BackupFailed(path, ENOTDIR);
    // The backup is no more readable than the file.
    mode_t mode = 0600;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 0666;

    const std::string stamp = StampNow();
    const std::string name = FileNameOf(path);
    // After the highest number of this second, so that the order of the
    // names stays the order of the writes when older ones were pruned.
    unsigned first = 1;
    for (const TBackup& backup : ListBackups(path))
        if (backup.Stamp == stamp) first = std::max(first, backup.Number + 1);
    for (unsigned number = first; number <= kMostPerSecond; ++number) {
        const std::string backup =
            BuildPath(folder, "/" + name + "." + stamp + (number > 1 ? "-" + std::to_string(number) : ""));
        // A second name of the old file costs nothing; the write replaces
        // the file by a new one, so the old one stays as it is. Across file
        // systems, or where there are no such names, a copy.
        if (!copy) {
            if (::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, backup.c_str(), AT_SYMLINK_FOLLOW) == 0) return backup;
            if (errno == EEXIST) continue;
        }
        const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            BackupFailed(path, errno);
        }
        std::size_t done = 0;
        int err = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                err = put < 0 ? errno : EIO;
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        if (::close(fd) != 0 && err == 0) err = errno ? errno : EIO;
        if (err != 0) {
            ::unlink(backup.c_str());
            BackupFailed(path, err);
        }
        return backup;
    }
    BackupFailed(path, EEXIST);
}

void PruneBackups(const std::string& path) {
    const std::vector<TBackup> backups = ListBackups(path);
    for (std::size_t i = kBackupsKept; i < backups.size(); ++i) ::unlink(backups[i].Path.c_str());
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
    BackupOfFailedWrite backup;
    if (current) backup.Path = MakeBackup(path, *current);
    file.Write(*bytes);
    file.Commit();
    backup.Written = true;
    // A write that went into the old file itself (not a new one renamed
    // over it) would have changed a backup that shares it: copied then.
    struct stat kept {}, now {};
    if (backup.Path && ::stat(backup.Path->c_str(), &kept) == 0 && ::stat(path.c_str(), &now) == 0 &&
        kept.st_dev == now.st_dev && kept.st_ino == now.st_ino) {
        ::unlink(backup.Path->c_str());
        backup.Path = MakeBackup(path, *current, /*copy=*/true);
    }
    if (backup.Path) PruneBackups(path);
    return true;
}

std::vector<TBackup> ListBackups(const std::string& path) {
    std::vector<TBackup> backups;
    const std::string folder = BackupFolderPath();
    const std::string prefix = FileNameOf(path) + ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        std::optional<TBackup> backup = ParseBackupName(std::string_view(entry).substr(prefix.size()));
        if (!backup) continue;
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError)) continue;
        backup->Path = BuildPath(folder, "/" + entry);
        backup->Size = it->file_size(sizeError);
        backups.push_back(std::move(*backup));
    }
    std::sort(backups.begin(), backups.end(), [](const TBackup& a, const TBackup& b) {
        return a.Stamp != b.Stamp ? a.Stamp > b.Stamp : a.Number > b.Number;
    });
    return backups;
}

std::string BackupTimeText(const TBackup& backup) {
    const std::string& s = backup.Stamp; // YYYYmmdd-HHMMSS
    if (s.size() != 15) return s;
    return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4) + " " + s.substr(9, 2) + ":" +
           s.substr(11, 2) + ":" + s.substr(13, 2);
}

void RestoreBackup(const std::string& path, const TBackup& backup, const std::function<void()>& waitingForLock) {
    const std::string bytes = ReadWholeFile(backup.Path);
    ReplaceItemFile(
        path, [&](const std::optional<std::string>&) { return &bytes; },
        waitingForLock);
}

} // namespace veltrik
