#include "common/Path.h"

#include "common/Encoding.h"
#include "common/Error.h"

#include <algorithm>

namespace veltrik {

std::string BuildPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size());
    path.append(folder);
    path.append(name);
#ifndef _WIN32
    path = NameAsUtf8(path);
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

std::optional<std::string> TextOfPath(std::string_view path) {
#ifndef _WIN32
    try {
        return Utf8ToCp1252(path);
    } catch (const VeltrikError&) {
        return std::nullopt;
    }
#else
    return std::string(path);
#endif
}

std::string PathText(std::string_view path) { return TextOfPath(path).value_or(std::string(path)); }

} // namespace veltrik
