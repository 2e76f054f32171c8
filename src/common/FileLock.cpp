/*
 * Takes an exclusive flock on a lock file beside the real file, polling until it is free or the
 * patience runs out, and gives it back when the object ends. The constructor returns with the
 * lock, returns without one where access or the folder is lacking, or throws; Held tells the first
 * two apart.
 */
#include "common/FileLock.h"

#include "common/Error.h"
#include "common/Path.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace veltrik {

std::string FileLock::LockPathOf(const std::string& path) {
    // Two spellings of one file, or a link to it, share one lock.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    return (ec || real.empty() ? path : real.string()) + kSuffix;
}

FileLock::FileLock(const std::string& path, const std::function<void()>& waiting,
                   std::chrono::milliseconds patience) {
    const std::string lockPath = LockPathOf(path);
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock needs no write access, so a read-only descriptor of an existing lock file locks just
    // as well.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC); // one made by another user
    if (fd_ < 0) {
        const int err = errno;
        if (err == EACCES || err == EROFS || err == EPERM || err == ENOENT) return;
        throw VeltrikError("Die Datei \"" + PathText(path) + "\" kann nicht gesperrt werden: " + SystemReason(err));
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    bool told = false;
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        const int err = errno;
        if (err == EINTR) continue;
        // The destructor does not run when the constructor throws, so the descriptor is closed
        // here.
        if (err != EWOULDBLOCK) {
            ::close(fd_);
            fd_ = -1;
            throw VeltrikError("Die Datei \"" + PathText(path) + "\" kann nicht gesperrt werden: " +
                               SystemReason(err));
        }
        // The lock is tried before the clock is looked at, so even a patience of zero gets a free
        // lock.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            fd_ = -1;
            throw VeltrikError("Die Datei \"" + PathText(path) +
                               "\" wird gerade von einem anderen Programm gespeichert (Sperre \"" +
                               PathText(lockPath) + "\"): nichts geschrieben, bitte sp\xE4ter noch einmal.");
        }
        if (!told && waiting) waiting();
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The lock file itself stays: if it were removed, one program could hold the old file while
// another locks a new one of the same name.
FileLock::~FileLock() {
    // Closing the last descriptor of the open file releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace veltrik
