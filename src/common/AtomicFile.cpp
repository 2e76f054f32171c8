#include "common/AtomicFile.h"

#include "common/Error.h"
#include "common/Path.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrik {
namespace {

constexpr std::size_t kTempDigits = 8;

// Most links a chain may have, as the system allows (SYMLOOP_MAX on Linux).
constexpr int kMaxLinks = 40;

// Worded as the other file functions word it (LineFile.cpp); a target
// reached through links names where they end, too.
[[noreturn]] void FailWith(const std::string& path, const std::string& reason, const std::string& written = {}) {
    std::string named = "\"" + PathText(path) + "\"";
    if (!written.empty() && written != path) named += " (Verkn\xFCpfung auf \"" + PathText(written) + "\")";
    throw VeltrikError("Die Datei " + named + " kann nicht geschrieben werden: " + reason);
}

[[noreturn]] void Fail(const std::string& path, int err, const std::string& written = {}) {
    FailWith(path, SystemReason(err ? err : EIO), written);
}

// Where the chain of links at `path` ends: `path` itself when it is no link,
// else the first name of the chain that is no link (or does not exist). A
// relative link is read from the folder it lies in. A link holds the file
// system's bytes, no text of ours (so not BuildPath): joined as they are,
// without resolving "..", the system resolves the result as the link.
std::string EndOfLinks(const std::string& path) {
    std::string at = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        if (links == kMaxLinks) Fail(path, ELOOP);
        std::string to(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 256, '\0');
        for (;;) {
            const ssize_t got = ::readlink(at.c_str(), to.data(), to.size());
            if (got < 0) Fail(path, errno);
            if (static_cast<std::size_t>(got) < to.size()) {
                to.resize(static_cast<std::size_t>(got));
                break;
            }
            to.resize(to.size() * 2); // the link changed meanwhile
        }
        if (to.empty()) Fail(path, ENOENT);
        if (to.front() == '/') {
            at = to;
        } else {
            const std::size_t slash = at.rfind('/');
            at = slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
        }
    }
}

// The temporary file's name is the target's name, the tag and 8 hex digits;
// when that would pass the longest name a folder entry may have, only a
// prefix of the target's name is taken, so a target of any legal name can be
// replaced. The cut never splits a UTF-8 sequence.
std::string TempNameFor(const std::string& target, std::string_view tag) {
    static std::mt19937_64 rng{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08llx", static_cast<unsigned long long>(rng() & 0xFFFFFFFFu));
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t added = tag.size() + kTempDigits;
    std::size_t keep = target.size() - nameStart;
    if (keep + added > AtomicFile::kMaxNameBytes) {
        keep = AtomicFile::kMaxNameBytes > added ? AtomicFile::kMaxNameBytes - added : 0;
        for (int back = 0;
             back < 3 && keep > 1 && (static_cast<unsigned char>(target[nameStart + keep]) & 0xC0) == 0x80; ++back)
            --keep;
    }
    return target.substr(0, nameStart + keep) + std::string(tag) + suffix;
}

// The rename is an entry of the folder: synced with the folder. The new file
// is in place whatever this gives; a folder that cannot be opened or synced
// leaves the entry to the system.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) != 0) { /* the file itself is replaced; nothing to undo */
    }
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(std::string targetPath, std::string_view tempTag, Links links, Durability durability)
    : target_(std::move(targetPath)), durability_(durability) {
    // The system reads a path only up to a NUL byte: it would name another file.
    if (target_.find('\0') != std::string::npos) FailWith(target_, "Der Pfad enth\xE4lt ein Nullzeichen");
    written_ = links == Links::WriteThrough ? EndOfLinks(target_) : target_;
    // The target itself must be a place a file can go: a folder of that
    // name would only fail at the rename, after the whole transfer.
    struct stat st {};
    if (::stat(written_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(target_, EISDIR, written_);
    // The rename would replace a file we may not write to; refuse it as
    // opening the file for writing would.
    errno = 0;
    if (::stat(written_.c_str(), &st) == 0 && ::access(written_.c_str(), W_OK) != 0)
        Fail(target_, errno ? errno : EACCES, written_);
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        temp_ = TempNameFor(written_, tempTag);
        errno = 0;
        file_ = std::fopen(temp_.c_str(), "wbx");
        if (!file_ && errno != EEXIST) break;
    }
    if (!file_) Fail(target_, errno, written_);
    // Large blocks: the body arrives in chunks of the network's size.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

AtomicFile::~AtomicFile() {
    if (!done_) Discard();
}

void AtomicFile::Write(std::string_view bytes) {
    if (!file_) Fail(target_, EBADF, written_);
    if (bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail(target_, errno, written_);
    size_ += static_cast<std::int64_t>(bytes.size());
}

void AtomicFile::Commit() {
    if (!file_) Fail(target_, EBADF, written_);
    // Owner and group of the file replaced, as far as we may set them: an
    // ordinary user may not give a file away, but may keep its group when a
    // member of it. Then its permission bits, always, and only those: a
    // setuid, setgid or sticky bit never reaches new content, and the mode of
    // whatever a link being replaced points to is not taken.
    struct stat st {};
    if (::lstat(written_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        const int fd = fileno(file_);
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // the file stays the writer's, with the writer's group
        }
        ::fchmod(fd, st.st_mode & 0777);
    }
    errno = 0;
    bool ok = std::fflush(file_) == 0;
    int err = ok ? 0 : errno;
    // A file system that cannot sync (EINVAL) keeps the bytes as it can.
    if (ok && durability_ == Durability::Synced && ::fsync(fileno(file_)) != 0 && errno != EINVAL) {
        ok = false;
        err = errno;
    }
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        err = errno;
    }
    file_ = nullptr;
    if (ok && std::rename(temp_.c_str(), written_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        Discard();
        Fail(target_, err, written_);
    }
    done_ = true;
    if (durability_ == Durability::Synced) SyncFolderOf(written_);
}

void AtomicFile::Discard() noexcept {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!done_) std::remove(temp_.c_str());
    done_ = true;
}

} // namespace veltrik
