#include "common/Path.h"

#include <algorithm>

namespace veltrik {

std::string BuildPath(std::string_view folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size());
    path.append(folder);
    path.append(name);
#ifndef _WIN32
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
}

} // namespace veltrik
