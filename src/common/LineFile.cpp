/*
 * Reads, splits, joins and writes text files by lines, with CR LF, LF and a lone CR all ending a
 * line, except in one reader that knows LF only. Text in memory is walked by ForEachLineOf, which
 * the split functions share; files can also be passed on piece by piece, through LineSplitter or
 * the LF reader. Files to be read whole or by lines are opened by OpenToRead. Whole files are
 * written through AtomicFile, while AppendTextLine changes a file in place and cuts it back when
 * the write fails.
 */
#include "common/LineFile.h"

#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veltrik {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// An err of 0 becomes EIO: a stream may fail without setting errno, and the message would
// otherwise give the system's text for no error.
[[noreturn]] void Fail(const char* what, const std::string& path, int err) {
    throw VeltrikError("Die Datei \"" + PathText(path) + "\" " + what + ": " + SystemReason(err ? err : EIO));
}

[[noreturn]] void FailWith(const char* what, const std::string& path, const char* reason) {
    throw VeltrikError("Die Datei \"" + PathText(path) + "\" " + what + ": " + reason);
}

// Split because the two f after \xF6 are hex digits and would be taken into the escape.
constexpr const char* kCannotOpen = "kann nicht ge\xF6"
                                    "ffnet werden";
constexpr const char* kCannotRead = "kann nicht gelesen werden";
constexpr const char* kCannotWrite = "kann nicht geschrieben werden";
constexpr const char* kNoPlainFile = "Keine gew\xF6hnliche Datei";

// The system reads a path only up to a NUL byte: such a path would name
// another file.
void CheckNoNul(const std::string& path) {
    if (path.find('\0') != std::string::npos) FailWith(kCannotOpen, path, "Der Pfad enth\xE4lt ein Nullzeichen");
}

// A file opened to be read whole. A folder, a pipe or a device is refused
// before a byte is read: opening a pipe with no writer would wait for ever.
FilePtr OpenToRead(const std::string& path) {
    CheckNoNul(path);
    errno = 0;
    // O_NONBLOCK lets the open of a pipe return at once, so that the check below can refuse it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(kCannotOpen, path, errno);
    struct stat st {};
    // The open descriptor is checked, not the path, so the answer holds for the very file that
    // will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        if (folder) Fail(kCannotOpen, path, EISDIR);
        FailWith(kCannotOpen, path, kNoPlainFile);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // From here the stream owns the descriptor. Only when fdopen fails is it still to be closed by
    // hand, with errno saved first because close may change it.
    FilePtr f(::fdopen(fd, "rb"));
    if (!f) {
        const int err = errno;
        ::close(fd);
        Fail(kCannotOpen, path, err);
    }
    return f;
}

} // namespace

namespace {

// The first CR or LF at or after `from`, or `end`.
class BreakFinder {
public:
    explicit BreakFinder(const char* end) : end_(end) {}
#if defined(__SSE2__)
    // Sixteen bytes at a time, both characters in one pass.
    const char* Next(const char* from) {
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        while (end_ - from >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            // Bit i of hits stands for byte i of the chunk, so the lowest set bit is the first
            // break: a chunk that starts with "ab\r\n" and holds no other break gives hits 12
            // (bits 2 and 3) and the result from + 2.
            const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)));
            if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
            from += 16;
        }
        while (from < end_ && *from != '\n' && *from != '\r') ++from;
        return from;
    }
#else
    // The next LF is found with memchr and remembered; a CR is looked for
    // only up to it, in bytes just read.
    const char* Next(const char* from) {
        // `from` must not go backwards between calls: a remembered LF at or past it is used again
        // without a search.
        if (nextLf_ < from) nextLf_ = Find(from, end_, '\n');
        return Find(from, nextLf_, '\r');
    }

private:
    static const char* Find(const char* from, const char* to, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(to - from));
        return hit ? static_cast<const char*>(hit) : to;
    }
    const char* nextLf_ = nullptr;
#endif

private:
    const char* end_;
};

// Hands each line of text and how it ended to `emit(from, to, end)`; every
// byte is looked at about once whatever the mix of line ends.
template <typename Emit>
void ForEachLineOf(std::string_view text, Emit&& emit) {
    // Empty text has no lines, and a break at the very end opens no further line: "a\r\nb" gives a
    // with CrLf and b with None, while "a\n" gives just a with Lf.
    if (text.empty()) return;
    const char* const end = text.data() + text.size();
    BreakFinder breaks(end);
    const char* cur = text.data();
    while (cur < end) {
        const char* const brk = breaks.Next(cur);
        if (brk == end) {
            emit(cur, brk, LineEnd::None);
            break;
        }
        const char* const from = cur;
        cur = brk + 1;
        LineEnd lineEnd = *brk == '\n' ? LineEnd::Lf : LineEnd::Cr;
        if (*brk == '\r' && cur < end && *cur == '\n') {
            ++cur;
            lineEnd = LineEnd::CrLf;
        }
        emit(from, brk, lineEnd);
    }
}

// Writes each line with its own end. Lines beyond `ends` get newEnd, and so does a line marked
// None that is no longer the last, or it would run into the next one: lines a and b with ends
// {None} and newEnd CrLf give "a\r\nb\r\n". A None on the last line is kept, so a text without a
// final break stays without one.
template <typename Lines>
std::string JoinKeepingEnds(const Lines& lines, const std::vector<LineEnd>& ends, LineEnd newEnd) {
    std::size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.append(lines[i]);
        LineEnd end = i < ends.size() ? ends[i] : newEnd;
        if (end == LineEnd::None && i + 1 < lines.size()) end = newEnd;
        out.append(LineEndText(end));
    }
    return out;
}

} // namespace

// Strings already in `lines` are assigned to, so a vector used again can keep their storage; the
// resize drops those left from a longer text. `text` must not point into `lines`.
void SplitLinesInto(std::string_view text, std::vector<std::string>& lines) {
    std::size_t count = 0;
    ForEachLineOf(text, [&](const char* from, const char* to, LineEnd) {
        const auto length = static_cast<std::size_t>(to - from);
        if (count < lines.size())
            lines[count].assign(from, length);
        else
            lines.emplace_back(from, length);
        ++count;
    });
    lines.resize(count);
}

std::string_view LineEndText(LineEnd end) {
    switch (end) {
    case LineEnd::Lf: return "\n";
    case LineEnd::CrLf: return "\r\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::None: break;
    }
    return {};
}

void SplitLinesKeepingEnds(std::string_view text, std::vector<std::string>& lines, std::vector<LineEnd>& ends) {
    SplitLinesInto(text, lines);
    ends.clear();
    ends.reserve(lines.size());
    ForEachLineOf(text, [&](const char*, const char*, LineEnd end) { ends.push_back(end); });
}

// The views point into `text`, whose bytes must outlive them unchanged.
void SplitLineViews(std::string_view text, std::vector<std::string_view>& lines, std::vector<LineEnd>& ends) {
    lines.clear();
    ends.clear();
    ForEachLineOf(text, [&](const char* from, const char* to, LineEnd end) {
        lines.emplace_back(from, static_cast<std::size_t>(to - from));
        ends.push_back(end);
    });
}

LineEnd FirstLineEnd(std::string_view text) {
    const std::size_t brk = text.find_first_of("\r\n");
    if (brk == std::string_view::npos) return LineEnd::CrLf;
    if (text[brk] == '\n') return LineEnd::Lf;
    return brk + 1 < text.size() && text[brk + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    SplitLinesInto(text, lines);
    return lines;
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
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

std::string JoinLinesKeepingEnds(const std::vector<std::string>& lines, const std::vector<LineEnd>& ends,
                                 LineEnd newEnd) {
    return JoinKeepingEnds(lines, ends, newEnd);
}

std::string JoinLinesKeepingEnds(std::span<const std::string_view> lines, const std::vector<LineEnd>& ends,
                                 LineEnd newEnd) {
    return JoinKeepingEnds(lines, ends, newEnd);
}

// Whatever is no folder counts, pipes and devices included, so true does not promise that
// OpenToRead accepts the path. A NUL is refused first because stat would see only the part before
// it.
bool FileExists(const std::string& path) {
    struct stat st {};
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The limit stays one below the largest size_t because ReadWholeFileUpTo adds 1 to it, and the sum
// would otherwise wrap to 0.
std::string ReadWholeFile(const std::string& path) {
    // No file comes near this limit: what a string can hold.
    return *ReadWholeFileUpTo(path, std::numeric_limits<std::size_t>::max() - 1);
}

std::optional<std::string> ReadWholeFileUpTo(const std::string& path, std::size_t maxBytes) {
    FilePtr f = OpenToRead(path);
    struct stat st {};
    std::string data;
    if (::fstat(fileno(f.get()), &st) == 0 && st.st_size > 0) {
        if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return std::nullopt;
        data.reserve(static_cast<std::size_t>(st.st_size));
    }
    // The size may change while the file is read: the reading stops one byte
    // past the limit whatever the size said.
    char buf[1 << 16];
    while (data.size() <= maxBytes) {
        // With maxBytes 10, up to 11 bytes are read: the eleventh proves that the file is too
        // long, and a file of exactly 10 passes.
        const std::size_t want = std::min(sizeof buf, maxBytes + 1 - data.size());
        const std::size_t got = std::fread(buf, 1, want, f.get());
        if (got == 0) break;
        data.append(buf, got);
    }
    if (std::ferror(f.get())) Fail(kCannotRead, path, errno ? errno : EIO);
    if (data.size() > maxBytes) return std::nullopt;
    return data;
}

namespace {

const char* FindOrEnd(const char* from, const char* end, char c) {
    const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return at ? static_cast<const char*>(at) : end;
}

} // namespace

// Takes the next piece of a text cut at any place. line_ holds the start of a line whose end has
// not come yet, and afterCr_ notes a CR as the piece's last byte: the pieces "ab\r" and "\ncd"
// give ab at once, skip the LF, and keep cd for the next Feed or for Finish. The text handed to
// `each` lies in the piece or in line_, so it is good only during the call.
void LineSplitter::Feed(std::string_view piece, const Each& each) {
    if (piece.empty()) return;
    const char* const end = piece.data() + piece.size();
    const char* start = piece.data();
    if (afterCr_ && *start == '\n') ++start; // the LF of a CR LF
    afterCr_ = false;
    // The next LF and the next CR, each searched for again only once the
    // line passes it: a file of one kind of break costs one scan.
    const char* lf = FindOrEnd(start, end, '\n');
    const char* cr = FindOrEnd(start, end, '\r');
    for (;;) {
        const char* const brk = std::min(lf, cr);
        if (brk == end) break;
        const std::string_view text(start, static_cast<std::size_t>(brk - start));
        if (line_.empty()) {
            each(text);
        } else {
            line_.append(text);
            each(line_);
            line_.clear();
        }
        start = brk + 1;
        if (*brk == '\r') {
            if (start == end)
                afterCr_ = true;
            else if (*start == '\n')
                ++start;
        }
        if (lf < start) lf = FindOrEnd(start, end, '\n');
        if (cr < start) cr = FindOrEnd(start, end, '\r');
    }
    line_.append(start, static_cast<std::size_t>(end - start));
}

// Hands out a last line that has no break, which would be lost without this call, and resets the
// state so that the splitter can take another text.
void LineSplitter::Finish(const Each& each) {
    if (!line_.empty()) each(line_);
    line_.clear();
    afterCr_ = false;
}

void ForEachLineOfFile(const std::string& path,
                       const std::function<void(std::size_t number, std::string_view line)>& each) {
    FilePtr f = OpenToRead(path);
    LineSplitter splitter;
    std::size_t number = 0;
    const LineSplitter::Each numbered = [&](std::string_view line) { each(++number, line); };
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) splitter.Feed(std::string_view(buf, got), numbered);
    // The error check comes before Finish, so a line cut short by a failed read is not passed on
    // as a whole one; earlier lines have already gone to `each`.
    if (std::ferror(f.get())) Fail(kCannotRead, path, errno ? errno : EIO);
    splitter.Finish(numbered);
}

void ForEachLfLineOfFile(const std::string& path,
                         const std::function<void(std::size_t number, std::string_view line)>& each) {
    FilePtr f = OpenToRead(path);
    std::string line; // the part of a line that came in earlier reads
    std::size_t number = 0;
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        std::string_view piece(buf, got);
        for (std::size_t lf; (lf = piece.find('\n')) != std::string_view::npos; piece.remove_prefix(lf + 1)) {
            if (line.empty()) {
                each(++number, piece.substr(0, lf));
            } else {
                line.append(piece.substr(0, lf));
                each(++number, line);
                line.clear();
            }
        }
        line.append(piece);
    }
    if (std::ferror(f.get())) Fail(kCannotRead, path, errno ? errno : EIO);
    if (!line.empty()) each(++number, line);
}

std::vector<std::string> ReadLineFile(const std::string& path) { return SplitLines(ReadWholeFile(path)); }

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

// The old line ends are not kept: a file read by ReadLineFile and written back here has CR LF
// after every line, the last one too.
void WriteLineFile(const std::string& path, const std::vector<std::string>& lines) {
    WriteFileAtomically(path, JoinLines(lines));
}

namespace {

// The line end a file uses, from its first break; CR LF without one. Reads
// only as far as the first break.
LineEnd FileLineEnd(int fd, const std::string& path) {
    char buf[1 << 16];
    off_t offset = 0;
    bool lastWasCr = false;
    for (;;) {
        const ssize_t got = ::pread(fd, buf, sizeof buf, offset);
        if (got < 0) Fail(kCannotRead, path, errno);
        if (got == 0) return lastWasCr ? LineEnd::Cr : LineEnd::CrLf;
        const std::string_view chunk(buf, static_cast<std::size_t>(got));
        // The CR was the last byte of the chunk before, so the first byte of this one decides
        // between CR LF and CR.
        if (lastWasCr) return chunk.front() == '\n' ? LineEnd::CrLf : LineEnd::Cr;
        const std::size_t brk = chunk.find_first_of("\r\n");
        if (brk != std::string_view::npos) {
            if (chunk[brk] == '\n') return LineEnd::Lf;
            if (brk + 1 < chunk.size()) return chunk[brk + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
            lastWasCr = true;
        }
        offset += got;
    }
}

// The text with each of its line ends (CR LF, LF, CR) written as `end`.
std::string WithLineEnds(std::string_view text, std::string_view end) {
    std::string out;
    out.reserve(text.size() + end.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += end;
            // The LF of a CR LF is skipped, or the pair would become two line ends.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Appends `text` as a line of its own, with the line end the file already uses; a new or empty
// file gets firstLine before it. A last line without a break gets its end first: where LF is in
// use, adding c after such a line writes "\nc\n". All bytes are put together before the first
// write, and writing starts at the old size, so undoing it means cutting the file back to that
// size.
void AppendTextLine(const std::string& path, std::string_view text, std::string_view firstLine) {
    CheckNoNul(path);
    struct stat st {};
    // `existed` decides how a failure is undone: a file made here is removed, one that was there
    // before is cut back.
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) Fail(kCannotOpen, path, EISDIR);
    if (existed && !S_ISREG(st.st_mode)) FailWith(kCannotOpen, path, kNoPlainFile);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) Fail(kCannotOpen, path, errno);
    // Checked again on the descriptor, since the path may have come to name something else between
    // stat and open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        FailWith(kCannotOpen, path, kNoPlainFile);
    }
    const off_t oldSize = ::lseek(fd, 0, SEEK_END);

    int err = 0;
    std::string bytes;
    try {
        const LineEnd end = oldSize > 0 ? FileLineEnd(fd, path) : LineEnd::CrLf;
        const std::string_view endText = LineEndText(end);
        char last = '\n';
        if (oldSize > 0 && ::pread(fd, &last, 1, oldSize - 1) != 1) Fail(kCannotRead, path, errno);
        if (last != '\n' && last != '\r') bytes += endText; // the last line gets its end first
        if (oldSize == 0 && !firstLine.empty()) {
            bytes += WithLineEnds(firstLine, endText);
            bytes += endText;
        }
        bytes += WithLineEnds(text, endText);
        bytes += endText;
    } catch (...) {
        ::close(fd);
        if (!existed) ::unlink(path.c_str());
        throw;
    }
    std::size_t done = 0;
    while (done < bytes.size() && err == 0) {
        // pwrite may take only part of the bytes, so each round goes on from `done`; EINTR leaves
        // err at 0 and the round is repeated.
        const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, oldSize + static_cast<off_t>(done));
        if (put < 0) {
            if (errno != EINTR) err = errno;
        } else {
            done += static_cast<std::size_t>(put);
        }
    }
    // EINVAL means that this kind of file cannot be synced, which is not a failed write.
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (err != 0) {
        // Nothing half-written stays: the file gets its old length back.
        if (!existed)
            ::unlink(path.c_str());
        else if (::ftruncate(fd, oldSize) != 0) { /* the error below is what counts */
        }
        ::close(fd);
        Fail(kCannotWrite, path, err);
    }
    // A write error may show only at close. The descriptor can no longer be used then, so the file
    // is cut back by its path.
    if (::close(fd) != 0) {
        err = errno;
        if (!existed)
            ::unlink(path.c_str());
        else if (::truncate(path.c_str(), oldSize) != 0) { /* the error below is what counts */
        }
        Fail(kCannotWrite, path, err);
    }
}

} // namespace veltrik
