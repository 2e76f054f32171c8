#pragma once
// Whole-file reading and writing of line lists, and appending, for every
// text file of both programs. Bytes are taken as they are (Windows-1252).
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

// Splits at CR LF, a lone LF and a lone CR. A break at the very end adds no
// empty line; two breaks in a row give an empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The same, into the strings of lines (reusing their storage); lines ends up
// holding exactly the lines of text.
void SplitLinesInto(std::string_view text, std::vector<std::string>& lines);

// Every line followed by CR LF, the last one included.
std::string JoinLines(const std::vector<std::string>& lines);

bool FileExists(const std::string& path);

// Throws VeltrikError naming the path and the system's reason.
std::string ReadWholeFile(const std::string& path);
std::vector<std::string> ReadLineFile(const std::string& path);

// Writes a temporary file beside the target and renames it over the target
// only when it is complete, so a failed write leaves the old file whole.
// Throws VeltrikError naming the path and the system's reason.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
void WriteLineFile(const std::string& path, const std::vector<std::string>& lines);

// Opens the file for adding at its end (creating it when missing), writes the
// text and CR LF. Throws VeltrikError naming the path and the reason.
void AppendTextLine(const std::string& path, std::string_view text);

} // namespace veltrik
