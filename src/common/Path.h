#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

// The one way a file path is built: the folder text followed directly by the
// file name; nothing is added, removed or tested. Both are text as the
// settings, the lists and the update list hold it, Windows-1252. On POSIX
// the path is in the file system's UTF-8 ("J\xFCrgen" names the folder the
// desktop shows as "Jürgen"); a text that is valid UTF-8 already (a file
// written on Linux, a name from the command line) is kept as it is. There
// every backslash becomes "/", so "\item_db.txt" and "cur\cursor.anis" work.
std::string BuildPath(std::string_view folder, std::string_view name);

// A bare relative name ("conf.ini", "cur\cursor.anis") as a path.
inline std::string BuildPath(std::string_view name) { return BuildPath({}, name); }

// A path of the file system as Windows-1252 text, as BuildPath takes it; none
// when it holds a character Windows-1252 lacks or (on POSIX) is no UTF-8.
std::optional<std::string> TextOfPath(std::string_view path);
// A path as the messages of the logic name it: its text, or where it has
// none, its bytes as they are.
std::string PathText(std::string_view path);

// A folder as the user sees it (UTF-8, from a field or a folder tree) as the
// folder text the settings hold, so that BuildPath opens that very folder:
// Windows-1252 when it holds the name and BuildPath reads it back so, else
// (POSIX) the UTF-8 bytes themselves, which BuildPath keeps as they are.
std::string FolderTextOfName(std::string_view utf8);
// The other way, for showing a folder text: the name of the folder BuildPath
// opens (valid UTF-8 as it is, else read as Windows-1252).
std::string FolderNameOfText(std::string_view text);

} // namespace veltrik
