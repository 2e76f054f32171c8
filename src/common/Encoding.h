#pragma once
// Conversion between the bytes of the files (single-byte Windows-1252) and
// UTF-8, for the edges of the program (GUI, JSON). The logic itself keeps
// Windows-1252 bytes throughout.
#include <string>
#include <string_view>

namespace veltrik {

// Every byte has a character: the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so any file survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// Strict: throws VeltrikError naming the character when UTF-8 text holds a
// character Windows-1252 cannot hold, or when the text is not valid UTF-8.
std::string Utf8ToCp1252(std::string_view utf8);

// Lenient: such characters become '?'.
std::string Utf8ToCp1252Lossy(std::string_view utf8);

} // namespace veltrik
