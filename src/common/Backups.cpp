/*
 * Keeps dated backups of a file in one folder, with the file names as the only record. Keep builds
 * a name from the local time and, within the same second, a number; List parses those names back
 * and sorts them newest first. Keep asks List for the next number, and Prune uses its order to
 * decide what goes. Keep itself removes no older backup, so the limit takes effect only when Prune
 * is called.
 */
#include "common/Backups.h"

#include "common/Error.h"
#include "common/Integer.h"
#include "common/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>

namespace veltrik {
namespace {

// A Refusal in the naming replaces the message altogether and gets only the error number, so each
// caller passes both.
[[noreturn]] void Fail(const TBackupNaming& naming, const std::string& message, int err) {
    if (naming.Refusal) throw VeltrikError(naming.Refusal(err));
    throw VeltrikError(message);
}

// Writes the bytes to the open file and syncs it: 0, or why not.
int WriteAndSync(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        // Interrupted before anything was written: the same bytes are tried again.
        if (done < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as EIO, otherwise the loop would never end.
        if (done <= 0) return done < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return ::fsync(fd) != 0 ? errno : 0;
}

// Closes the file, keeping the first failure.
int CloseFile(int fd, int err) { return ::close(fd) != 0 && err == 0 ? errno : err; }

// A file system without links (FAT, some network shares).
bool NoLinks(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

// The stamp and number of "<stamp>[<mark><number>]", or none.
std::optional<TBackup> ParseStampAndNumber(std::string_view rest, char mark) {
    // The stamp is exactly 15 characters, eight digits, a dash and six digits; the length is
    // tested first so that the fixed positions exist.
    if (rest.size() < 15 || !AllDecimalDigits(rest.substr(0, 8)) || rest[8] != '-' ||
        !AllDecimalDigits(rest.substr(9, 6)))
        return std::nullopt;
    TBackup backup;
    backup.Stamp = std::string(rest.substr(0, 15));
    if (rest.size() > 15) {
        const std::string_view number = rest.substr(16);
        const std::optional<unsigned> counted = ReadDecimal<unsigned>(number, Sign::None);
        // With the mark '_', "20240305-143007_2" gives number 2, while "_1" is refused because
        // PathOf writes no number below 2.
        if (rest[15] != mark || !counted || number.size() > 4 || *counted < 2) return std::nullopt;
        backup.Number = *counted;
    }
    return backup;
}

} // namespace

BackupStore::BackupStore(TBackupNaming naming) : naming_(std::move(naming)) {}

// ParseStampAndNumber must be able to read what is built here; change both together, or List no
// longer finds the backups.
std::string BackupStore::PathOf(const std::string& stamp, unsigned number) const {
    return BuildPath(naming_.Folder, "/" + naming_.Name + "." + stamp +
                                         (number > 1 ? naming_.NumberMark + std::to_string(number) : std::string()) +
                                         naming_.Extension);
}

std::string BackupStore::Keep(std::string_view bytes, const std::string& ofFile, bool linkFile) const {
    const std::string& folder = naming_.Folder;
    if (::mkdir(folder.c_str(), 0777) != 0) {
        int err = errno;
        struct stat st {};
        // An existing folder is the usual case and clears the error; anything else of that name
        // becomes ENOTDIR.
        if (err == EEXIST) err = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        if (err != 0)
            Fail(naming_,
                 "Der Ordner " + PathText(folder) + " entsteht nicht: " +
                     (err == ENOTDIR ? std::string("dort steht eine Datei") : SystemReason(err)) + ".",
                 err);
    }
    const std::time_t now = naming_.Clock ? naming_.Clock() : std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    // Any length but 15, such as from a five-digit year, would give a name List skips.
    if (!::localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) != 15)
        Fail(naming_, "Keine Uhrzeit f\xFCr den Namen der Sicherung.", EOVERFLOW);
    const std::string stamp = text;
    const auto failAt = [&](const std::string& path, int err) {
        Fail(naming_, PathText(path) + ": " + SystemReason(err) + ".", err);
    };

    // After the highest number of this second, so that the order of the
    // names stays the order of the backups when older ones are gone.
    unsigned number = 1;
    // With numbers 2 and 4 present the next is 5, although 3 is free.
    for (const TBackup& backup : List())
        if (backup.Stamp == stamp) number = std::max(number, backup.Number + 1);
    mode_t mode = naming_.Mode;
    if (!ofFile.empty()) {
        struct stat st {};
        // The copy takes the file's read and write bits without the execute bits; if the file
        // cannot be examined, only the owner gets access.
        mode = ::stat(ofFile.c_str(), &st) == 0 ? (st.st_mode & 0666) : 0600;
    }

    // A second name of the file costs nothing. Across file systems, or
    // where there are no such names, a copy.
    if (!ofFile.empty() && linkFile) {
        for (; number <= kMostBackupsPerSecond; ++number) {
            const std::string path = PathOf(stamp, number);
            // The link shares its data with ofFile, so the backup keeps the old content only if
            // ofFile is later replaced by a new file, not written in place. With AT_SYMLINK_FOLLOW
            // a symbolic link yields the file it points to. On this way `bytes` is not used.
            if (::linkat(AT_FDCWD, ofFile.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return path;
            // Any other error leaves `number` as it is, and the copy below starts from the same
            // name.
            if (errno != EEXIST) break;
        }
    }
    if (number > kMostBackupsPerSecond) failAt(PathOf(stamp, kMostBackupsPerSecond), EEXIST);

    // Written beside under a name of its own, then linked to the first free
    // name: a link never replaces a file.
    static std::atomic<unsigned> serial{0};
    // The process id and the serial keep writers in other processes and threads apart.
    const std::string temp = BuildPath(folder, "/." + naming_.Name + "." + stamp + "." + std::to_string(::getpid()) +
                                                   "." + std::to_string(++serial) + ".part");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        const int err = errno;
        Fail(naming_, "Im Ordner " + PathText(folder) + " entsteht keine Datei: " + SystemReason(err) + ".", err);
    }
    // The write runs first, as an argument, so the file is closed even when writing failed.
    int err = CloseFile(fd, WriteAndSync(fd, bytes));
    std::string path;
    bool linked = false;
    // Skipped when the write failed; `path` is then still empty, which the error report below
    // allows for.
    for (; err == 0 && number <= kMostBackupsPerSecond; ++number) {
        path = PathOf(stamp, number);
        if (::link(temp.c_str(), path.c_str()) == 0) {
            linked = true;
            break;
        }
        if (errno == EEXIST) continue;
        // Where links are not supported `err` stays 0, which leads to the writing in place further
        // down.
        if (!NoLinks(errno)) err = errno;
        break;
    }
    ::unlink(temp.c_str());
    if (err != 0) failAt(path.empty() ? PathOf(stamp, number) : path, err);
    if (linked) return path;
    if (number > kMostBackupsPerSecond) failAt(PathOf(stamp, kMostBackupsPerSecond), EEXIST);

    // Without links: the first free name taken and written in place, and
    // removed again should the write fail.
    for (;; ++number) {
        if (number > kMostBackupsPerSecond) failAt(PathOf(stamp, kMostBackupsPerSecond), EEXIST);
        path = PathOf(stamp, number);
        // O_EXCL claims the name in the same step that creates the file, so an existing backup is
        // never overwritten. List can already see the file while it is being filled.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) break;
        if (errno != EEXIST) failAt(path, errno);
    }
    err = CloseFile(fd, WriteAndSync(fd, bytes));
    if (err != 0) {
        ::unlink(path.c_str());
        failAt(path, err);
    }
    return path;
}

std::vector<TBackup> BackupStore::List() const {
    std::vector<TBackup> backups;
    const std::string prefix = naming_.Name + ".";
    const std::string& extension = naming_.Extension;
    std::error_code ec;
    // A folder that is missing or cannot be read ends the loop without an exception, leaving the
    // backups found so far, possibly none.
    for (std::filesystem::directory_iterator it(naming_.Folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // The length test keeps prefix and extension from overlapping, which would make the length
        // passed to substr below wrap around.
        if (entry.size() < prefix.size() + extension.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
            entry.compare(entry.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        std::optional<TBackup> backup = ParseStampAndNumber(
            std::string_view(entry).substr(prefix.size(), entry.size() - prefix.size() - extension.size()),
            naming_.NumberMark);
        if (!backup) continue;
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError)) continue;
        backup->Path = BuildPath(naming_.Folder, "/" + entry);
        backup->Size = it->file_size(sizeError);
        backups.push_back(std::move(*backup));
    }
    std::sort(backups.begin(), backups.end(), [](const TBackup& a, const TBackup& b) {
        // Stamps have a fixed width, so comparing them as text orders them by date and time;
        // numbers compare as values, which puts 10 before 9.
        return a.Stamp != b.Stamp ? a.Stamp > b.Stamp : a.Number > b.Number;
    });
    return backups;
}

void BackupStore::Prune() const {
    // Zero means no limit, not that every backup goes.
    if (naming_.Kept == 0) return;
    const std::vector<TBackup> backups = List();
    // With Kept at 3 and five backups, indexes 3 and 4 go, the two oldest. A file that cannot be
    // removed is passed over.
    for (std::size_t i = naming_.Kept; i < backups.size(); ++i) ::unlink(backups[i].Path.c_str());
}

std::string BackupTimeText(const TBackup& backup) {
    const std::string& s = backup.Stamp; // YYYYmmdd-HHMMSS
    // A stamp of another length is returned unchanged, since the fixed cuts below need all 15
    // characters.
    if (s.size() != 15) return s;
    // "20240305-143007" becomes "05.03.2024 14:30:07".
    return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4) + " " + s.substr(9, 2) + ":" + s.substr(11, 2) +
           ":" + s.substr(13, 2);
}

} // namespace veltrik
