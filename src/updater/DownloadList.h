#pragma once
// Entries of the update server's download list and the updater's settings.
#include <optional>
#include <string>

namespace veltrik::updater {

// One file of the download list: the name requested below the base URL and
// the path it is stored under, relative to the current directory.
struct TDownloadEntry {
    std::string Name;
    std::string TargetPath;
};

// The entry of a non-empty download-list line. A line with "**" names the
// text before its first "**", stored in the folder "other". Throws
// VeltrikError naming the entry when it names no file, is an absolute path,
// names a drive or has a ".." part, so no entry can reach outside the
// current directory.
TDownloadEntry ResolveEntry(const std::string& line);

// Throws VeltrikError naming the entry when the name is unsafe (see above).
void CheckEntrySafe(const std::string& name);

// True when the installed and the server's version differ in any way.
inline bool UpdateAvailable(const std::string& installed, const std::string& server) {
    return installed != server;
}

// The value of the line "UpdateBaseUrl=<url>" of the file, when the file
// exists and holds such a line; the first such line wins.
std::optional<std::string> ReadUpdateBaseUrl(const std::string& iniPath);

// "update.ini" in the current directory, else the built-in default.
std::string UpdateBaseUrl();
std::string DefaultUpdateBaseUrl();

} // namespace veltrik::updater
