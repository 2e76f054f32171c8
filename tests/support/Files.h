#pragma once
// Reading and writing whole files in tests, byte for byte.
#include <string>

namespace veltrik::test {

// Creates or replaces the file with exactly these bytes; throws
// std::runtime_error naming the file when it cannot be written.
void PutFile(const std::string& path, const std::string& bytes);

// The whole file; "<missing>" when it cannot be opened, so that a missing
// file never equals an expected content, not even an empty one.
std::string GetFile(const std::string& path);

// The text as one word for the shell (between single quotes).
std::string ShellQuote(const std::string& text);

} // namespace veltrik::test
