#pragma once
// Whole-file reading and writing of line lists, and appending, for every
// text file of both programs. Bytes are taken as they are (Windows-1252).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

// How a line ended in its file; None for a last line without a break.
enum class LineEnd : std::uint8_t { None, Lf, CrLf, Cr };
std::string_view LineEndText(LineEnd end);

// Splits at CR LF, a lone LF and a lone CR. A break at the very end adds no
// empty line; two breaks in a row give an empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The same, into the strings of lines (reusing their storage); lines ends up
// holding exactly the lines of text.
void SplitLinesInto(std::string_view text, std::vector<std::string>& lines);

// The same, recording how each line ended.
void SplitLinesKeepingEnds(std::string_view text, std::vector<std::string>& lines, std::vector<LineEnd>& ends);
// The same as views into text (no copy of a line).
void SplitLineViews(std::string_view text, std::vector<std::string_view>& lines, std::vector<LineEnd>& ends);
// The first line end of text; CR LF when it has none.
LineEnd FirstLineEnd(std::string_view text);

// `text` without the blanks (spaces and tabs unless told) at its ends.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " \t");

// Every line followed by CR LF, the last one included.
std::string JoinLines(const std::vector<std::string>& lines);
// Every line followed by its own end; lines beyond ends, and a line without
// an end that is not the last, are followed by newEnd.
std::string JoinLinesKeepingEnds(const std::vector<std::string>& lines, const std::vector<LineEnd>& ends,
                                 LineEnd newEnd);
std::string JoinLinesKeepingEnds(std::span<const std::string_view> lines, const std::vector<LineEnd>& ends,
                                 LineEnd newEnd);

bool FileExists(const std::string& path);

// Splits text that comes in pieces into lines, as SplitLines splits the
// whole: CR LF, a lone LF and a lone CR each end a line, a CR LF may fall
// between two pieces, and a break at the very end adds no empty line.
class LineSplitter {
public:
    using Each = std::function<void(std::string_view line)>;
    void Feed(std::string_view piece, const Each& each);
    // The text after the last break, when there is any.
    void Finish(const Each& each);

private:
    std::string line_;     // the part of a line that came in earlier pieces
    bool afterCr_ = false; // the last piece ended with a CR
};

// Hands each line of the file to `each` with its number (from 1) as it is
// read, split as SplitLines splits; a file of any size. Throws VeltrikError
// naming the path and the reason.
void ForEachLineOfFile(const std::string& path,
                       const std::function<void(std::size_t number, std::string_view line)>& each);

// Hands each line of the file to `each` with its number (from 1) as the
// game server's loader reads them: only LF ends a line; a CR before it stays
// in the line, as does a lone CR. Throws VeltrikError naming the path and
// the reason.
void ForEachLfLineOfFile(const std::string& path,
                         const std::function<void(std::size_t number, std::string_view line)>& each);

// Throws VeltrikError naming the path and the system's reason.
std::string ReadWholeFile(const std::string& path);
// The same for a file that must be small: nullopt, after reading at most
// maxBytes + 1 bytes, when it holds more than maxBytes.
std::optional<std::string> ReadWholeFileUpTo(const std::string& path, std::size_t maxBytes);
std::vector<std::string> ReadLineFile(const std::string& path);

// Writes a temporary file beside the target and renames it over the target
// only when it is complete, so a failed write leaves the old file whole.
// Throws VeltrikError naming the path and the system's reason.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
void WriteLineFile(const std::string& path, const std::vector<std::string>& lines);

// Adds the text and a line end at the end of the file, creating it when
// missing. The file's own line end is used (its first; CR LF for a new or
// empty file or one without a break), for the line ends inside the text too,
// and a file whose last line has no line end gets one first. The append is
// whole or not at all: on a failure the file is cut back to its old length
// (a file it created is removed), and VeltrikError names the path and the
// system's reason. A file that is missing or empty gets `firstLine` (when
// not empty) as its first line, before the text, in the same write.
void AppendTextLine(const std::string& path, std::string_view text, std::string_view firstLine = {});

} // namespace veltrik
