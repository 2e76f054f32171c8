#pragma once
// The walk through a script's text that knows its strings and comments,
// shared by the scans that ask where a comment of the script ends: the
// script as typed (line breaks in it) and the block as the server reads it
// (one line).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrik {

// Where a scan through script text stands.
enum class ScriptIn : std::uint8_t { Code, String, LineComment, BlockComment };

// Which bytes end a "//" comment.
enum class LineCommentEnd : std::uint8_t {
    CrOrLf, // a line break of typed text: CR, LF or CR LF
    Lf,     // as the server's parser reads a line: LF only
};

// Reads the byte at `i` of `text` in state `in` and leaves `in` as it is
// after that byte; returns the index of the last byte read (`i`, or the one
// after it for "//", "/*", "*/" and a backslash's escape). In code, '"'
// opens a string and "//" or "/*" a comment; any other byte of code is the
// caller's to read.
inline std::size_t ScriptStep(std::string_view text, std::size_t i, ScriptIn& in, LineCommentEnd lineEnd) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (in) {
    case ScriptIn::Code:
        if (c == '"') {
            in = ScriptIn::String;
        } else if (c == '/' && (next == '/' || next == '*')) {
            in = next == '/' ? ScriptIn::LineComment : ScriptIn::BlockComment;
            ++i;
        }
        break;
    case ScriptIn::String:
        if (c == '\\')
            ++i;
        else if (c == '"')
            in = ScriptIn::Code;
        break;
    case ScriptIn::LineComment:
        if (c == '\n' || (c == '\r' && lineEnd == LineCommentEnd::CrOrLf)) in = ScriptIn::Code;
        break;
    case ScriptIn::BlockComment:
        if (c == '*' && next == '/') {
            in = ScriptIn::Code;
            ++i;
        }
        break;
    }
    return i;
}

} // namespace veltrik
