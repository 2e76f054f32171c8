#include "common/LineFile.h"

#include "common/AtomicFile.h"
#include "common/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace veltrik {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void Fail(const char* what, const std::string& path, int err) {
    throw VeltrikError(std::string(what) + " \"" + path + "\": " + Reason(err));
}

} // namespace

// Line ends are found with memchr, remembering the next CR and LF,
// so every byte is looked at about once whatever the mix of line ends.
void SplitLinesInto(std::string_view text, std::vector<std::string>& lines) {
    if (text.empty()) {
        lines.clear();
        return;
    }
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    std::size_t count = 0;
    auto emit = [&](const char* from, const char* to) {
        const auto length = static_cast<std::size_t>(to - from);
        if (count < lines.size()) lines[count].assign(from, length);
        else lines.emplace_back(from, length);
        ++count;
    };
    const char* cur = begin;
    const char* nextLf = next(begin, '\n');
    const char* nextCr = next(begin, '\r');
    while (cur < end) {
        if (nextLf < cur) nextLf = next(cur, '\n');
        if (nextCr < cur) nextCr = next(cur, '\r');
        const char* brk = std::min(nextLf, nextCr);
        emit(cur, brk);
        if (brk == end) break;
        cur = brk + 1;
        if (*brk == '\r' && cur < end && *cur == '\n') ++cur;
    }
    lines.resize(count);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    SplitLinesInto(text, lines);
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out.append(l);
        out.append("\r\n");
    }
    return out;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ReadWholeFile(const std::string& path) {
    errno = 0;
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) Fail("cannot open file", path, errno);
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode)) Fail("cannot open file", path, EISDIR);
    std::string data;
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.append(buf, got);
    if (std::ferror(f.get())) Fail("cannot read file", path, errno ? errno : EIO);
    return data;
}

std::vector<std::string> ReadLineFile(const std::string& path) { return SplitLines(ReadWholeFile(path)); }

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    TAtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

void WriteLineFile(const std::string& path, const std::vector<std::string>& lines) {
    WriteFileAtomically(path, JoinLines(lines));
}

void AppendTextLine(const std::string& path, std::string_view text) {
    errno = 0;
    FilePtr f(std::fopen(path.c_str(), "ab"));
    if (!f) Fail("cannot open file", path, errno);
    bool ok = std::fwrite(text.data(), 1, text.size(), f.get()) == text.size() &&
              std::fwrite("\r\n", 1, 2, f.get()) == 2;
    if (!ok) Fail("cannot write file", path, errno ? errno : EIO);
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0) Fail("cannot write file", path, errno ? errno : EIO);
}

} // namespace veltrik
