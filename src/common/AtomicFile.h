#pragma once
// A file written whole or as its bytes arrive: they go into a temporary file
// beside the target, which replaces the target only when everything was
// written. A failed or interrupted write leaves the old file whole.
//
// The new file keeps the permission bits of the regular file it replaces,
// never its setuid, setgid or sticky bit; a symbolic link in the target's
// place is replaced by a new file (made with the process's umask), and what
// it pointed to is left alone.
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

    // Creates the temporary file; throws VeltrikError naming the target when
    // it cannot be created (its folder is missing, or the target is a folder
    // or a file that may not be written).
    explicit AtomicFile(std::string targetPath, std::string_view tempTag = kTempTag);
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
    const std::string& TempPath() const { return temp_; }

private:
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    bool done_ = false;
};

} // namespace veltrik
