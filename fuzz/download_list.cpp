// Download-list entries: every accepted entry stays inside the folder by its
// name, in every spelling (slashes, backslashes, "**"), is asked for in the
// URL, in ASCII, under the name it is stored under, and its target's
// folder, links resolved, lies inside the install folder or the target is
// refused. No accepted entry lands on a settings file of the install folder
// (conf.ini, client.ini, update.ini in any case), by its name or through a
// link to the folder itself. The server's version is refused exactly when
// it could not be written into "conf.ini".
#include "FuzzSupport.h"

#include "common/Encoding.h"
#include "common/Error.h"
#include "updater/DownloadList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace veltrik;
using namespace veltrik;

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Windows drops trailing dots and blanks; names compare without case.
bool IsSettingsName(std::string name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "conf.ini" || name == "client.ini" || name == "update.ini";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The install folder: a link out of it, a link to itself, a real subfolder.
const fs::path& Root() {
    static const fs::path root = [] {
        const fs::path& scratch = veltrik::fuzz::ScratchDir();
        fs::create_directories(scratch / "install" / "sub");
        fs::create_directories(scratch / "outside");
        fs::create_directory_symlink("../outside", scratch / "install" / "lnkdir");
        fs::create_directory_symlink("..", scratch / "install" / "sub" / "up");
        fs::create_directory_symlink(".", scratch / "install" / "self");
        return scratch / "install";
    }();
    return root;
}

void CheckEntry(const std::string& line) {
    TDownloadEntry entry;
    try {
        entry = ResolveEntry(line);
    } catch (const VeltrikError&) {
        return;
    }
    const std::size_t mark = line.find("**");
    VELTRIK_FUZZ_CHECK(entry.Name == line.substr(0, mark));
    VELTRIK_FUZZ_CHECK(!entry.Name.empty());
    for (char c : entry.Name) VELTRIK_FUZZ_CHECK(!IsControl(c));
    CheckEntrySafe(entry.Name); // accepted entries are safe

    const fs::path target(entry.TargetPath);
    VELTRIK_FUZZ_CHECK(!entry.TargetPath.empty() && target.is_relative());
    VELTRIK_FUZZ_CHECK(entry.TargetPath.find('\\') == std::string::npos);
    for (const fs::path& part : target) VELTRIK_FUZZ_CHECK(part != "..");
    const fs::path normal = target.lexically_normal();
    VELTRIK_FUZZ_CHECK(normal.empty() || *normal.begin() != "..");
    if (mark != std::string::npos) VELTRIK_FUZZ_CHECK(entry.TargetPath.starts_with("other/"));
    // Never a settings file of the folder, however spelled.
    std::vector<std::string> parts;
    for (const fs::path& part : target)
        if (part != "." && !part.empty()) parts.push_back(part.string());
    VELTRIK_FUZZ_CHECK(!parts.empty() && !(parts.size() == 1 && IsSettingsName(parts.front())));

    // The URL path names the entry as it is stored: its UTF-8 text, a
    // backslash as "/", in ASCII.
    const std::string url = EntryUrlPath(entry.Name);
    VELTRIK_FUZZ_CHECK(url.find_first_of("#?\\") == std::string::npos);
    // Only bytes a URL may hold as they are: no blank, control or byte
    // beyond ASCII, none of "\"<>[]^`{|}" (libcurl refuses a blank).
    for (char c : url)
        VELTRIK_FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F &&
                           std::string_view("\"<>[]^`{|}").find(c) == std::string_view::npos);
    std::string decoded;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] != '%') {
            decoded += url[i];
            continue;
        }
        VELTRIK_FUZZ_CHECK(i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0);
        decoded += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
        i += 2;
    }
    std::string stored = NameAsUtf8(entry.Name);
    std::replace(stored.begin(), stored.end(), '\\', '/');
    VELTRIK_FUZZ_CHECK(decoded == stored);

    // The target's folder, every link resolved.
    const fs::path inRoot = Root() / target;
    try {
        TargetFolders(Root().string()).Check(inRoot.string());
    } catch (const VeltrikError&) {
        return;
    }
    std::error_code ec;
    const fs::path folder = fs::canonical(inRoot.parent_path(), ec);
    if (ec) return; // a missing folder fails at the file's creation
    const fs::path relative = folder.lexically_relative(fs::canonical(Root()));
    VELTRIK_FUZZ_CHECK(!relative.empty() && *relative.begin() != "..");
    if (relative == ".") VELTRIK_FUZZ_CHECK(!IsSettingsName(inRoot.filename().string()));
}

void CheckVersion(const std::string& version) {
    bool refused = false;
    try {
        CheckServerVersion(version);
    } catch (const VeltrikError& e) {
        refused = true;
        VELTRIK_FUZZ_CHECK(std::string_view(e.what()).find("info.txt") != std::string_view::npos);
    }
    bool control = false;
    for (char c : version) control = control || IsControl(c);
    VELTRIK_FUZZ_CHECK(refused == (version.size() > kMaxVersionBytes || control));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(veltrik::fuzz::AsText(data, size));
    CheckEntry(line);
    CheckVersion(line);
    return 0;
}
