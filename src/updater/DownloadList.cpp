/*
 * Decides which files an update may write and where, and reads which server it asks. Each line of
 * the download list passes through ResolveEntry(), which judges the name as text, and then
 * TargetFolders::Check(), which judges the folder on disk with its links resolved; both must agree
 * before an entry is returned. EntryUrlPath() turns the accepted name into its request path. The
 * rest clears leftovers of interrupted downloads, checks the server's version text and finds the
 * base URL.
 */
#include "updater/DownloadList.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "common/SettingsFile.h"
#include "common/UpdateServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& name, const char* why) {
    throw VeltrikError("download entry \"" + ShownText(name) + "\" refused: " + why);
}

// The shortest match has one character before the tag: "a.update.part0123abcd" is 1 + 12 + 8 = 21
// long, and the tag is looked for at 21 - 8 - 12 = 1. Upper-case hex digits do not match, so such
// a file is kept.
bool IsStaleDownloadName(const std::string& name) {
    const std::string tag = kDownloadTempTag;
    if (name.size() < tag.size() + 8 + 1) return false;
    const std::size_t at = name.size() - 8 - tag.size();
    if (name.compare(at, tag.size(), tag) != 0) return false;
    return std::all_of(name.end() - 8, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Changes A to Z alone, whatever the locale, so the bytes of other characters stay as they are.
std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

bool IsSettingsFileName(std::string_view fileName) {
    // Windows opens "conf.ini." and "conf.ini " as "conf.ini".
    while (!fileName.empty() && (fileName.back() == '.' || fileName.back() == ' ')) fileName.remove_suffix(1);
    const std::string lower = AsciiLower(fileName);
    // The name is in lower case here, so the three constants must be too, or they would never
    // match.
    return lower == kSettingsFileName || lower == kClientFileName || lower == kUpdateSettingsFileName;
}

bool NamesSettingsFile(std::string_view name) {
    // The parts left once "." parts and empty ones (doubled separators) go.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The bound is inclusive so that a name ending in a separator still yields its empty last
    // part; start then becomes size + 1 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    // ".//update.ini" leaves the single part "update.ini" and counts; "sub/conf.ini" leaves two
    // parts and does not.
    return parts.size() == 1 && IsSettingsFileName(parts.front());
}

void CheckEntrySafe(const std::string& name) {
    if (name.empty()) Refuse(name, "it names no file");
    if (std::any_of(name.begin(), name.end(), IsControlByte)) Refuse(name, "it holds a control character");
    if (name.front() == '\\' || name.front() == '/') Refuse(name, "absolute path");
    // isalpha() is undefined for negative values, which a plain char above 0x7F may be, hence the
    // cast.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        Refuse(name, "it names a drive");
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        // Whole parts are compared: "a/../b" is refused, while "a..b" is an ordinary name.
        if (name.compare(start, end - start, "..") == 0) Refuse(name, "it has a \"..\" part");
        start = end + 1;
    }
    // "sub\" and "sub\." name a folder, which no download can replace.
    const std::size_t last = name.find_last_of("\\/");
    const std::string_view file = std::string_view(name).substr(last == std::string::npos ? 0 : last + 1);
    if (file.empty() || file == ".") Refuse(name, "it names a folder, not a file");
}

// "a.cur**text" gives the name "a.cur" in the folder "other", and whatever follows the mark is
// dropped. A line that starts with "**" has an empty name and is refused. The settings files are
// checked only without the mark, since "other" is a sub-folder and its "conf.ini" is another file.
TDownloadEntry ResolveEntry(const std::string& line) {
    TDownloadEntry entry;
    const std::size_t mark = line.find("**");
    if (mark == std::string::npos) {
        entry.Name = line;
        CheckEntrySafe(entry.Name);
        if (NamesSettingsFile(entry.Name)) Refuse(entry.Name, "an update never replaces the settings files");
        entry.TargetPath = BuildPath(entry.Name);
    } else {
        entry.Name = line.substr(0, mark);
        CheckEntrySafe(entry.Name);
        entry.TargetPath = BuildPath("other\\", entry.Name);
    }
    return entry;
}

// Works byte by byte on the UTF-8 text, so a character of several bytes becomes several escapes:
// "ä" is C3 A4 and gives "%C3%A4".
std::string EntryUrlPath(const std::string& name) {
    const std::string text = NameAsUtf8(name);
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that bytes above 0x7F compare as large values and the shift below gives an
        // index from 0 to 15.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += '/';
        } else if (u <= 0x20 || u >= 0x7F || std::string_view("%#?\"<>[]^`{|}").find(c) != std::string_view::npos) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

TargetFolders::TargetFolders(std::string root) : root_(std::move(root)) {}

// Resolved at first need and then kept, so the whole run is measured against one folder even if
// the current directory or a link changes. Throws when the root cannot be resolved; base_ then
// stays empty and the next call tries again.
const std::string& TargetFolders::Base() {
    if (base_.empty()) {
        std::error_code ec;
        const fs::path base = fs::canonical(root_, ec);
        if (ec) throw VeltrikError("cannot resolve the folder \"" + PathText(root_) + "\": " + ec.message());
        base_ = base.string();
        struct stat st {};
        if (::stat(base_.c_str(), &st) == 0) rootFolder_ = Folder{st.st_dev, st.st_ino};
    }
    return base_;
}

void TargetFolders::Check(const std::string& targetPath) {
    // "a/b.txt" gives the folder "a", "/b.txt" gives "/", and a bare "b.txt" gives ".".
    const std::size_t slash = targetPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : targetPath.substr(0, slash);
    const std::string_view fileName =
        slash == std::string::npos ? std::string_view(targetPath) : std::string_view(targetPath).substr(slash + 1);
    const auto refuseSettings = [&] {
        throw VeltrikError("download target \"" + ShownText(PathText(targetPath)) +
                           "\" refused: an update never replaces the settings files of \"" + PathText(Base()) + "\"");
    };
    // The folder the name leads to now, through whatever links it has.
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return; // left to the file's creation
    // A folder already found inside needs no resolving, but the file name is still checked each
    // time: the folder may be the root itself, and the earlier file another one.
    if (inside_.contains(Folder{st.st_dev, st.st_ino})) {
        if (rootFolder_ == Folder{st.st_dev, st.st_ino} && IsSettingsFileName(fileName)) refuseSettings();
        return;
    }
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    if (ec) return;
    const fs::path base = Base();
    // Compares path part by part, not as text: with the base "/a/b", the folder "/a/b/c" passes,
    // while "/a/bc" is refused although its text starts the same way.
    if (std::mismatch(base.begin(), base.end(), real.begin(), real.end()).first != base.end())
        throw VeltrikError("download target \"" + ShownText(PathText(targetPath)) + "\" refused: its folder \"" +
                           PathText(real.string()) + "\" lies outside \"" + PathText(base.string()) + "\"");
    if (real == base && IsSettingsFileName(fileName)) refuseSettings();
    // Known by the folder the resolved name leads to, not by the name's
    // look earlier: a link changed in between is not taken for the folder.
    if (::stat(real.c_str(), &st) == 0) inside_.insert(Folder{st.st_dev, st.st_ino});
}

// The entries are returned only once the last line has passed; the first bad one throws and drops
// those collected so far.
std::vector<TDownloadEntry> ResolveDownloadList(const std::vector<std::string>& lines, TargetFolders& folders) {
    std::vector<TDownloadEntry> entries;
    entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Empty lines are skipped but still counted by i, so the number in the message matches the
        // line in the list.
        if (lines[i].empty()) continue;
        try {
            TDownloadEntry entry = ResolveEntry(lines[i]);
            // No write through a link that leads out of the updater's folder.
            folders.Check(entry.TargetPath);
            entries.push_back(std::move(entry));
        } catch (const VeltrikError& e) {
            throw VeltrikError(std::string(e.what()) + " (line " + std::to_string(i + 1) +
                               " of \"down.txt\"; nothing was fetched)");
        }
    }
    return entries;
}

// Paths are gathered first and deleted afterwards, because deleting during the walk would change
// the folders being read. An error in the walk ends it, and what was found up to then is still
// removed.
int RemoveStaleDownloads(const std::string& root) {
    std::vector<fs::path> stale;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!IsStaleDownloadName(it->path().filename().string())) continue;
        std::error_code typeEc;
        // Looks at the link itself, not its target: a link with such a name is removed and what it
        // points to stays. A folder with such a name is kept.
        const auto type = it->symlink_status(typeEc).type();
        if (!typeEc && (type == fs::file_type::regular || type == fs::file_type::symlink)) stale.push_back(it->path());
    }
    int removed = 0;
    for (const auto& path : stale) {
        std::error_code removeEc;
        if (fs::remove(path, removeEc)) ++removed;
    }
    return removed;
}

void CheckServerVersion(const std::string& version) {
    // 64 bytes pass and 65 are refused. The length is checked first, so the message below never
    // quotes an overlong version.
    if (version.size() > kMaxVersionBytes)
        throw VeltrikError("server version in \"info.txt\" refused: longer than " + std::to_string(kMaxVersionBytes) +
                           " bytes");
    if (std::any_of(version.begin(), version.end(), IsControlByte))
        throw VeltrikError("server version \"" + ShownText(version) +
                           "\" in \"info.txt\" refused: it holds a control character");
}

std::optional<std::string> ReadUpdateBaseUrl(const std::string& iniPath) {
    if (!FileExists(iniPath)) return std::nullopt;
    static const std::string key = "UpdateBaseUrl=";
    // A few short lines, as conf.ini: a larger file is refused unread.
    for (const auto& line : ReadSettingsLines(iniPath))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return std::nullopt;
}

std::string DefaultUpdateBaseUrl() { return std::string(kDefaultUpdateBaseUrl); }

// The default applies only when the file or the line is missing; a file that cannot be read throws
// instead of falling back.
std::string UpdateBaseUrl() {
    if (auto url = ReadUpdateBaseUrl(BuildPath(kUpdateSettingsFileName))) return *url;
    return DefaultUpdateBaseUrl();
}

} // namespace veltrik
