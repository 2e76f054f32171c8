#include "database/OptionFiles.h"

#include "common/Error.h"
#include "common/LineFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kGroups{"client", "client-server", "client-mariadb", kOptionGroup};
constexpr int kMaxIncludeDepth = 10;

std::string_view Trimmed(std::string_view s) { return TrimBlanks(s, " \t\r"); }

// A key as the connector compares it: "_" and "-" alike, "loose-" dropped.
std::string Key(std::string_view raw) {
    std::string key(Trimmed(raw));
    for (char& c : key) {
        if (c == '_') c = '-';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (key.starts_with("loose-")) key.erase(0, 6);
    return key;
}

// A value: quotes around it removed (with the escapes inside), else cut at a
// "#" comment.
std::string Value(std::string_view raw) {
    std::string_view v = Trimmed(raw);
    if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
        const char quote = v.front();
        std::string out;
        for (std::size_t i = 1; i < v.size() && v[i] != quote; ++i) {
            if (v[i] == '\\' && i + 1 < v.size()) {
                const char next = v[++i];
                out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 's' ? ' ' : next;
            } else {
                out += v[i];
            }
        }
        return out;
    }
    const auto hash = v.find('#');
    if (hash != std::string_view::npos) v = Trimmed(v.substr(0, hash));
    return std::string(v);
}

class Reader {
public:
    explicit Reader(TDatabaseSettings& settings) : s_(settings) {}

    void File(const fs::path& path, int depth) {
        if (depth > kMaxIncludeDepth) return;
        const std::string bytes = ReadWholeFile(path.string());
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
            if (line.front() == '!') {
                Directive(line, depth);
                continue;
            }
            if (line.front() == '[') {
                const auto close = line.find(']');
                const std::string group = Key(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
                inGroup = std::find(kGroups.begin(), kGroups.end(), group) != kGroups.end();
                continue;
            }
            if (inGroup) Option(line);
        }
    }

private:
    void Directive(std::string_view line, int depth) {
        const auto blank = line.find_first_of(" \t");
        if (blank == std::string_view::npos) return;
        const std::string_view word = line.substr(0, blank);
        const fs::path target(std::string(Trimmed(line.substr(blank))));
        std::error_code ec;
        if (word == "!include") {
            if (fs::is_regular_file(target, ec)) File(target, depth + 1);
        } else if (word == "!includedir") {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(target, ec)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file(ec) && (ext == ".cnf" || ext == ".ini")) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) File(f, depth + 1);
        }
    }

    void Option(std::string_view line) {
        const auto eq = line.find('=');
        const std::string key = Key(line.substr(0, eq));
        const bool hasValue = eq != std::string_view::npos;
        const std::string value = hasValue ? Value(line.substr(eq + 1)) : std::string();
        if (key == "password") {
            // Without "=" the client asks, as Veltrik does.
            s_.HasPassword = hasValue;
        } else if (key == "skip-password") {
            s_.HasPassword = true;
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
            char* end = nullptr;
            const unsigned long seconds = std::strtoul(value.c_str(), &end, 10);
            if (end && *end == '\0' && seconds > 0 && seconds < 86400) s_.Timeout = static_cast<unsigned>(seconds);
        } else if (key.starts_with("ssl")) {
            if (key == "ssl-verify-server-cert")
                s_.VerifyServerCert = !hasValue || !(value == "0" || value == "OFF" || value == "off" ||
                                                     value == "FALSE" || value == "false");
            s_.Tls = s_.Tls || key != "skip-ssl";
            if (key == "ssl" && hasValue && (value == "0" || value == "OFF" || value == "off")) s_.Tls = false;
        }
    }

    TDatabaseSettings& s_;
};

} // namespace

std::string AccountText(const TDatabaseSettings& settings) {
    return (settings.User.empty() ? std::string("?") : settings.User) + "@" +
           (settings.Host.empty() ? std::string("localhost") : settings.Host);
}

std::string DefaultOptionFile() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return (fs::path(home) / ".my.cnf").string();
}

TDatabaseSettings ReadDatabaseSettings(const std::string& file) {
    TDatabaseSettings s;
    s.File = file;
    std::error_code ec;
    s.Exists = !file.empty() && fs::exists(file, ec);
    if (!s.Exists) return s;
    Reader(s).File(file, 0);
    return s;
}

} // namespace veltrik
