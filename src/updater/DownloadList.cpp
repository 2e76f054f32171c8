#include "updater/DownloadList.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"

#include <cctype>

#ifndef VELTRIK_UPDATE_BASE_URL
#define VELTRIK_UPDATE_BASE_URL "http://localhost:8080/veltrik/"
#endif

namespace veltrik::updater {
namespace {

[[noreturn]] void Refuse(const std::string& name, const char* why) {
    throw VeltrikError("download entry \"" + name + "\" refused: " + why);
}

} // namespace

void CheckEntrySafe(const std::string& name) {
    if (name.empty()) Refuse(name, "it names no file");
    if (name.front() == '\\' || name.front() == '/') Refuse(name, "absolute path");
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        Refuse(name, "it names a drive");
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) Refuse(name, "it has a \"..\" part");
        start = end + 1;
    }
}

TDownloadEntry ResolveEntry(const std::string& line) {
    TDownloadEntry entry;
    const std::size_t mark = line.find("**");
    if (mark == std::string::npos) {
        entry.Name = line;
        CheckEntrySafe(entry.Name);
        entry.TargetPath = BuildPath(entry.Name);
    } else {
        entry.Name = line.substr(0, mark);
        CheckEntrySafe(entry.Name);
        entry.TargetPath = BuildPath("other\\", entry.Name);
    }
    return entry;
}

std::optional<std::string> ReadUpdateBaseUrl(const std::string& iniPath) {
    if (!FileExists(iniPath)) return std::nullopt;
    static const std::string key = "UpdateBaseUrl=";
    for (const auto& line : ReadLineFile(iniPath))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return std::nullopt;
}

std::string DefaultUpdateBaseUrl() { return VELTRIK_UPDATE_BASE_URL; }

std::string UpdateBaseUrl() {
    if (auto url = ReadUpdateBaseUrl(BuildPath("update.ini"))) return *url;
    return DefaultUpdateBaseUrl();
}

} // namespace veltrik::updater
