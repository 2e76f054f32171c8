/*
 * Turns Windows-1252 text into file system paths and back; the conversions to and from UTF-8 paths
 * apply off Windows, where a path's bytes differ from its text.
 */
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
    // No byte of a multi-byte UTF-8 character equals a backslash, so replacing after the
    // conversion cannot damage one.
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

std::string FolderTextOfName(std::string_view utf8) {
#ifndef _WIN32
    try {
        std::string text = Utf8ToCp1252(utf8);
        // The name "Ã¼" becomes the bytes C3 BC, which read back as "ü", another folder; the
        // comparison catches this and the UTF-8 bytes are returned.
        if (NameAsUtf8(text) == utf8) return text;
    } catch (const VeltrikError&) {}
    return std::string(utf8);
#else
    return Utf8ToCp1252Lossy(utf8);
#endif
}

std::string FolderNameOfText(std::string_view text) {
#ifndef _WIN32
    return NameAsUtf8(text);
#else
    return Cp1252ToUtf8(text);
#endif
}

} // namespace veltrik
