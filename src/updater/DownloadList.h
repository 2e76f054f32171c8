#pragma once
// Entries of the update server's download list and the updater's settings.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace veltrik {

// One file of the download list: the name requested below the base URL and
// the path it is stored under, relative to the current directory.
struct TDownloadEntry {
    std::string Name;
    std::string TargetPath;
};

// The updater's own settings in its folder: its server.
inline constexpr std::string_view kUpdateSettingsFileName = "update.ini";

// The entry of a non-empty download-list line. A line with "**" names the
// text before its first "**", stored in the folder "other". Throws
// VeltrikError naming the entry when it names no file (also a name ending
// in a folder), holds a control character, is an absolute path, names a
// drive or has a ".." part, so no entry can reach outside the current
// directory by its name; and when it names a settings file of the current
// directory (NamesSettingsFile).
TDownloadEntry ResolveEntry(const std::string& line);

// Throws VeltrikError naming the entry when the name is unsafe (see above,
// the settings files aside).
void CheckEntrySafe(const std::string& name);

// True when the file name is one of the settings files the programs read
// from their folder: "conf.ini", "client.ini", "update.ini", in any case and
// with the trailing dots and blanks Windows drops ("CONF.INI", "conf.ini.").
// An update may bring cursor files and any other file, never these: a served
// "update.ini" would move every later update to another server.
bool IsSettingsFileName(std::string_view fileName);
// True when the relative name (backslashes or slashes) lands on such a file
// of the current directory: "conf.ini", ".\Client.ini", ".//update.ini".
// The same names in a sub-folder are other files, which nothing of Veltrik
// reads (a game folder may hold a "client.ini" of its own).
bool NamesSettingsFile(std::string_view name);

// The entry as part of a URL path, in ASCII: the name the file is stored
// under (its UTF-8 text, see BuildPath) with a backslash as "/", so a
// sub-folder here is one on the server too. "%", "#", "?", blanks, the
// bytes a URL may not hold as they are ("\"<>[]^`{|}") and every byte above
// 0x7E are percent-encoded, so the name is asked for literally ("%2e%2e/x"
// is a folder named "%2e%2e", "a b" is "a%20b").
std::string EntryUrlPath(const std::string& name);

// The check of the download targets of one run against `root` (the
// updater's folder), at the cost of one look at the target's folder: `root`
// is resolved once, and a folder whose links were all resolved once is known
// by its device and inode number from then on. A name that leads to another
// folder than before (a link made or changed in between) is resolved anew,
// so it is refused as at its first check when it now leads out of `root`.
class TargetFolders {
public:
    explicit TargetFolders(std::string root);
    // Throws VeltrikError naming the target unless its folder, with every
    // symbolic link resolved, lies inside `root`, and when it is `root`
    // itself (through a link such as "cur" -> ".") and the file is a
    // settings file (IsSettingsFileName). A folder that does not exist is
    // left to the file's creation to report.
    void Check(const std::string& targetPath);

private:
    struct Folder {
        unsigned long long Device;
        unsigned long long Inode;
        bool operator==(const Folder&) const = default;
    };
    struct FolderHash {
        std::size_t operator()(const Folder& f) const noexcept {
            return std::hash<unsigned long long>()(f.Inode ^ (f.Device << 40));
        }
    };
    const std::string& Base();

    std::string root_;
    std::string base_; // root_ with every link resolved; empty until needed
    std::optional<Folder> rootFolder_;
    // Folders found inside root_, every link of their names resolved.
    std::unordered_set<Folder, FolderHash> inside_;
};

// Every entry of the download list, resolved (ResolveEntry) and its target
// checked with the folders of the run (which go on checking the targets as
// they are fetched) before any of them is fetched, so a bad entry anywhere
// refuses the whole run with nothing replaced. Empty lines are no entries.
// Throws VeltrikError naming the bad entry and its line (from 1).
std::vector<TDownloadEntry> ResolveDownloadList(const std::vector<std::string>& lines, TargetFolders& folders);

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
// exists and holds such a line; the first such line wins. Throws VeltrikError
// naming the file when it cannot be read or is larger than a settings file
// may be (kMaxSettingsFileBytes), read no further than a byte past that.
std::optional<std::string> ReadUpdateBaseUrl(const std::string& iniPath);

// "update.ini" in the current directory, else the built-in default.
std::string UpdateBaseUrl();
std::string DefaultUpdateBaseUrl();

} // namespace veltrik
