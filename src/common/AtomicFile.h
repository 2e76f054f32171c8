#pragma once
// A file written whole or as its bytes arrive: they go into a temporary file
// beside the target, which replaces the target only when everything was
// written. A failed or interrupted write leaves the old file whole. The new
// bytes reach the disk before the rename, and the rename before Commit
// returns, so a crash or a power cut right after a save finds the new file
// or the old one, never an empty one (Durability::Synced); only the
// updater's downloads leave that to the system (see TargetFile.h).
//
// A target reached through a symbolic link (or a chain of them, relative or
// absolute) is written where the last link points: the temporary file goes
// into that file's folder and replaces it there, and the links stay links.
// A link pointing nowhere gets the file it names. Only where the caller asks
// for it (the updater, whose targets come from a server) is a link in the
// target's place replaced by a new file, and what it points to left alone.
//
// The new file keeps the owner, group and permission bits of the regular
// file it replaces, as far as the process may set them (an ordinary user
// keeps the group only when a member of it, the permission bits always),
// never its setuid, setgid or sticky bit. A new file, or one replacing a
// link, is made with the process's umask.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace veltrik {

class AtomicFile {
public:
    // The temporary file is named target + tempTag + 8 hex digits, in the
    // target's folder. When that name would be longer than kMaxNameBytes,
    // the target's name is cut to the longest prefix that fits.
    static constexpr const char* kTempTag = ".part";
    static constexpr std::size_t kMaxNameBytes = 255;

    enum class Links {
        WriteThrough, // the file a link in the target's place points to is written
        Replace,      // a link in the target's place is replaced by the new file
    };
    enum class Durability {
        Synced,   // the bytes and the rename are on the disk when Commit returns
        Unsynced, // the system writes them back when it will
    };

    // Creates the temporary file; throws VeltrikError naming the target when
    // it cannot be created (its folder is missing, the target is a folder or
    // a file that may not be written, or its links go round in a circle).
    explicit AtomicFile(std::string targetPath, std::string_view tempTag = kTempTag, Links links = Links::WriteThrough,
                        Durability durability = Durability::Synced);
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Throws VeltrikError naming the target when the write fails.
    void Write(std::string_view bytes);
    // Bytes written so far.
    std::int64_t Size() const { return size_; }
    // Closes the temporary file and renames it over the target; throws
    // VeltrikError naming the target on failure (the old file stays).
    void Commit();
    // Closes and removes the temporary file; the target stays as it was.
    void Discard() noexcept;

    const std::string& TargetPath() const { return target_; }
    // The file the rename replaces: the target, or where its links end.
    const std::string& WrittenPath() const { return written_; }
    const std::string& TempPath() const { return temp_; }

private:
    std::string target_;
    std::string written_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    Durability durability_;
    bool done_ = false;
};

} // namespace veltrik
