#pragma once
// Entries of the update server's download list and the updater's settings.
#include <cstddef>
#include <optional>
#include <string>

namespace veltrik {

// One file of the download list: the name requested below the base URL and
// the path it is stored under, relative to the current directory.
struct TDownloadEntry {
    std::string Name;
    std::string TargetPath;
};

// The entry of a non-empty download-list line. A line with "**" names the
// text before its first "**", stored in the folder "other". Throws
// VeltrikError naming the entry when it names no file, holds a control
// character, is an absolute path, names a drive or has a ".." part, so no
// entry can reach outside the current directory by its name.
TDownloadEntry ResolveEntry(const std::string& line);

// Throws VeltrikError naming the entry when the name is unsafe (see above).
void CheckEntrySafe(const std::string& name);

// The entry as part of a URL path, in ASCII: the name the file is stored
// under (its UTF-8 text, see BuildPath) with a backslash as "/", so a
// sub-folder here is one on the server too. "%", "#", "?" and every byte
// above 0x7F are percent-encoded, so the name is asked for literally
// ("%2e%2e/x" is a folder named "%2e%2e").
std::string EntryUrlPath(const std::string& name);

// Throws VeltrikError naming the target unless its folder, with every
// symbolic link resolved, lies inside `root` (the updater's folder). A folder
// that does not exist is left to the file's creation to report.
void CheckTargetInside(const std::string& targetPath, const std::string& root);

// The temporary files of downloads are named target + this + 8 hex digits.
inline constexpr const char* kDownloadTempTag = ".update.part";

// Removes the temporary download files that a killed run left anywhere below
// `root` (symbolic links to folders are not followed). Errors are ignored.
// Returns how many were removed.
int RemoveStaleDownloads(const std::string& root);

// The server's version may be written into "conf.ini": at most this long.
inline constexpr std::size_t kMaxVersionBytes = 64;

// Throws VeltrikError naming "info.txt" when the server's version is longer
// than kMaxVersionBytes or holds a control character.
void CheckServerVersion(const std::string& version);

// True when the installed and the server's version differ in any way.
inline bool UpdateAvailable(const std::string& installed, const std::string& server) { return installed != server; }

// The value of the line "UpdateBaseUrl=<url>" of the file, when the file
// exists and holds such a line; the first such line wins.
std::optional<std::string> ReadUpdateBaseUrl(const std::string& iniPath);

// "update.ini" in the current directory, else the built-in default.
std::string UpdateBaseUrl();
std::string DefaultUpdateBaseUrl();

} // namespace veltrik
