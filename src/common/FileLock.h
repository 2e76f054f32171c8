#pragma once
// An advisory lock (flock) on a lock file beside a file, held while the
// object lives: programs that take it before they read, change and replace
// the file (two Veltrik instances on one folder) do so one after the other.
// Programs that do not take it are not held back; their changes are caught
// by comparing the file with what was read.
#include <chrono>
#include <functional>
#include <string>

namespace veltrik {

class FileLock {
public:
    // The lock file: the file's real path (links followed) and this suffix.
    static constexpr const char* kSuffix = ".lock";
    // How long a taker waits for another holder before it gives up.
    static constexpr std::chrono::milliseconds kPatience{10000};

    // Takes the lock of `path`, waiting while another holds it (`waiting`
    // runs once when it has to). Throws VeltrikError naming the file when the
    // wait ends without the lock or the lock file cannot be opened. In a
    // folder where no lock file can be made, nothing can be written either:
    // then no lock is taken, and the write names the reason.
    explicit FileLock(const std::string& path, const std::function<void()>& waiting = {},
                      std::chrono::milliseconds patience = kPatience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    static std::string LockPathOf(const std::string& path);
    // Whether a lock is held (false in a folder without write access).
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace veltrik
