#pragma once
#include <string>
#include <string_view>

namespace veltrik {

// The one way a file path is built: the folder text followed directly by the
// file name; nothing is added, removed or tested. On POSIX every backslash of
// the result becomes "/", so "\item_db.txt" and "cur\cursor.anis" work there.
std::string BuildPath(std::string_view folder, std::string_view name);

// A bare relative name ("conf.ini", "cur\cursor.anis") as a path.
inline std::string BuildPath(std::string_view name) { return BuildPath({}, name); }

} // namespace veltrik
