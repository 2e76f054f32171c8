/*
 * Turns option files into one TDatabaseSettings. ReadDatabaseSettings hands the settings to a
 * Reader, whose File splits a file into lines and passes those in an accepted group to Option.
 * Lines starting with "!" go to Directive, which calls File again one level deeper, so an included
 * file takes effect at the point where it is named. Since all files write into the same settings,
 * the order of reading decides which value stays.
 */
#include "database/OptionFiles.h"

#include "common/Error.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "common/Path.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;

// Compared with names that went through Key, so entries must be lower case with "-":
// "[Client_Server]" matches "client-server".
constexpr std::array<std::string_view, 4> kGroups{"client", "client-server", "client-mariadb", kOptionGroup};
// The file the caller names has depth 0, so includes down to depth 10 are read and deeper ones are
// dropped without a warning.
constexpr int kMaxIncludeDepth = 10;

// The result is a view into the given text, which must outlive it.
std::string_view Trimmed(std::string_view s) { return TrimBlanks(s, " \t\r"); }

// A key as the connector compares it: "_" and "-" alike, "loose-" dropped.
std::string Key(std::string_view raw) {
    std::string key(Trimmed(raw));
    for (char& c : key) {
        if (c == '_') c = '-';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Tested after the folding above, so "LOOSE_ssl_ca" has already become "loose-ssl-ca" and ends
    // as "ssl-ca".
    if (key.starts_with("loose-")) key.erase(0, 6);
    return key;
}

// A value: quotes around it removed (with the escapes inside), else cut at a
// "#" comment.
std::string Value(std::string_view raw) {
    std::string_view v = Trimmed(raw);
    // In quotes a "#" is kept, text after the closing quote is dropped, and a missing closing
    // quote lets the value run to the end of the line.
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
        const char quote = v.front();
        std::string out;
        for (std::size_t i = 1; i < v.size() && v[i] != quote; ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) {
                const char next = v[++i];
                // An escape without a meaning of its own gives the character itself, which is how
                // \" puts a quote into the value without ending it.
                out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 's' ? ' ' : next;
            } else {
                out += v[i];
            }
        }
        return out;
    }
    // Backslashes stay as they are in an unquoted value, and the first "#" ends it even with no
    // blank before it: "a#b" gives "a".
    const auto hash = v.find('#');
    if (hash != std::string_view::npos) v = Trimmed(v.substr(0, hash));
    return std::string(v);
}

// An empty value does not count as off, so "ssl=" switches TLS on.
bool IsOff(const std::string& value) {
    std::string v = value;
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return v == "0" || v == "off" || v == "false" || v == "no";
}

class Reader {
public:
    explicit Reader(TDatabaseSettings& settings) : s_(settings) {}

    void File(const fs::path& path, int depth) {
        if (depth > kMaxIncludeDepth) return;
        // The file as the path names it now (a link followed): read once.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            ReadWholeFile(path.string()); // throws naming the file and why
            return;
        }
        // Recorded before the lines are read, so a file that includes itself, directly or through
        // others, ends here on the second visit.
        if (!read_.insert({st.st_dev, st.st_ino}).second) return;
        if (st.st_mode & S_IWOTH) {
            s_.Warnings.push_back("Die Optionsdatei " + PathText(path.string()) +
                                  " ist f\xFCr alle schreibbar und wird nicht gelesen.");
            return;
        }
        const std::size_t passwordsBefore = passwords_;
        const std::string bytes = ReadWholeFile(path.string());
        // Local to each call: an included file starts outside any group, and the including file
        // goes on in its own group afterwards.
        bool inGroup = false;
        // Lines end at LF, as the connector reads them: a lone CR is no
        // break (SplitLines would take it for one), and a CR before LF is
        // trimmed with the blanks.
        std::size_t start = 0;
        while (start <= bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            const std::string_view line = Trimmed(std::string_view(bytes).substr(start, end - start));
            start = end + 1;
            if (line.empty() || line.front() == '#' || line.front() == ';') continue;
            // Directives are followed whatever group they stand in, even an ignored one.
            if (line.front() == '!') {
                Directive(line, depth);
                continue;
            }
            if (line.front() == '[') {
                const auto close = line.find(']');
                // For "[client]" the bracket is at 7, so 6 characters from position 1 are taken;
                // without "]" the rest of the line is the name.
                const std::string group = Key(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
                inGroup = std::find(kGroups.begin(), kGroups.end(), group) != kGroups.end();
                continue;
            }
            if (inGroup) Option(line);
        }
        if (passwords_ > passwordsBefore && (st.st_mode & (S_IRGRP | S_IROTH)))
            s_.Warnings.push_back("Die Optionsdatei " + PathText(path.string()) +
                                  " enth\xE4lt ein Passwort und ist f\xFCr andere lesbar (chmod 600 " +
                                  PathText(path.string()) + ").");
    }

private:
    void Directive(std::string_view line, int depth) {
        const auto blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) return;
        const std::string_view word = line.substr(0, blank);
        const fs::path target(std::string(Trimmed(line.substr(blank))));
        std::error_code ec;
        if (word == "!include") {
            // A target that is no regular file is passed over silently, while one that exists but
            // cannot be read makes File throw.
            if (fs::is_regular_file(target, ec)) File(target, depth + 1);
        } else if (word == "!includedir") {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(target, ec)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file(ec) && (ext == ".cnf" || ext == ".ini")) files.push_back(entry.path());
            }
            // Directory iteration has no fixed order; sorting makes it predictable which file's
            // value wins.
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) File(f, depth + 1);
        }
    }

    void Option(std::string_view line) {
        const auto eq = line.find('=');
        const std::string key = Key(line.substr(0, eq));
        const bool hasValue = eq != std::string_view::npos;
        const std::string value = hasValue ? Value(line.substr(eq + 1)) : std::string();
        if (key.empty()) return;
        // Kept before the key is interpreted, so options unknown here and repeated ones are also
        // in the list. A password's value is stored nowhere else.
        s_.Options.emplace_back(key, hasValue ? std::optional<std::string>(value) : std::nullopt);
        if (key == "password" || key == "passwd") {
            // Without "=" the client asks, as Veltrik does.
            s_.HasPassword = hasValue;
            s_.AskPassword = !hasValue;
            if (hasValue) ++passwords_;
        } else if (key == "skip-password") {
            s_.HasPassword = true;
            s_.AskPassword = false;
        } else if (key == "table" && hasValue && !value.empty()) {
            s_.Table = value;
        } else if (key == "host") {
            s_.Host = value;
        } else if (key == "port") {
            s_.Port = value;
        } else if (key == "socket") {
            s_.Socket = value;
        } else if (key == "user") {
            s_.User = value;
        } else if (key == "database") {
            s_.Database = value;
        } else if (key == "connect-timeout" && hasValue) {
            // A whole number of seconds, as strtoul reads one.
            std::size_t end = 0;
            const std::uint64_t seconds = ReadAsStrtoul(value, CBase::Decimal, &end);
            // The whole value must be consumed and lie in 1 to 86399: "30" is taken, while "30s",
            // "0" and an empty value keep the earlier timeout.
            if (end == value.size() && seconds > 0 && seconds < 86400) s_.Timeout = static_cast<unsigned>(seconds);
        } else if (key == "skip-ssl") {
            s_.Tls = false;
        } else if (key.starts_with("ssl") || key.starts_with("tls-")) {
            // Any ssl option asks for TLS, as for the mariadb client; one
            // that says "off" (ssl=0, ssl-verify-server-cert=0) asks nothing.
            const bool on = !hasValue || !IsOff(value);
            if (key == "ssl-verify-server-cert" || key == "tls-verify-peer") s_.VerifyServerCert = on;
            // Only these keys can switch TLS off again. "ssl-ca=x" followed by "ssl=0" ends with
            // TLS off, in the reverse order with TLS on; "ssl-verify-server-cert=0" leaves it
            // unchanged.
            if (key == "ssl" || key == "ssl-enforce" || key == "tls-enforce")
                s_.Tls = on;
            else if (on)
                s_.Tls = true;
        }
    }

    TDatabaseSettings& s_;
    std::set<std::pair<dev_t, ino_t>> read_; // the files read so far
    std::size_t passwords_ = 0;              // password lines with a value so far
};

} // namespace

std::string AccountText(const TDatabaseSettings& settings) {
    return (settings.User.empty() ? std::string("?") : settings.User) + "@" +
           (settings.Host.empty() ? std::string("localhost") : settings.Host);
}

std::string DefaultOptionFile() {
    const char* home = std::getenv("HOME");
    // An unset and an empty HOME both give an empty path, which ReadDatabaseSettings takes as no
    // file.
    if (!home || !*home) return {};
    return (fs::path(home) / ".my.cnf").string();
}

TDatabaseSettings ReadDatabaseSettings(const std::string& file) {
    TDatabaseSettings s;
    s.File = file;
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    s.Exists = !file.empty() && fs::exists(file, ec);
    if (!s.Exists) return s;
    Reader(s).File(file, 0);
    return s;
}

} // namespace veltrik
