#pragma once
// The GUI's edge: texts of the logic (Windows-1252 bytes) to and from QString,
// through the one converter of the common folder.
#include <QString>
#include <string>
#include <string_view>

namespace veltrik::ui {

QString FromBytes(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string ToBytes(const QString& text);
// Such a character throws VeltrikError naming it ("das Zeichen U+4E00 '…'
// gibt es in Windows-1252 nicht").
std::string ToBytesStrict(const QString& text);

} // namespace veltrik::ui
