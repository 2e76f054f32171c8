#pragma once
// Reading and writing whole files in tests, byte for byte.
#include <functional>
#include <string>

namespace veltrik::test {

// Creates or replaces the file with exactly these bytes; throws
// std::runtime_error naming the file when it cannot be written.
void PutFile(const std::string& path, const std::string& bytes);

// The whole file; "<missing>" when it cannot be opened, so that a missing
// file never equals an expected content, not even an empty one.
std::string GetFile(const std::string& path);

// Runs fn as an ordinary user (uid and gid 65534, in a child process, when
// the tests run as root, who may write any file) and returns its result;
// kNoOrdinaryUser when the child cannot become that user, -1 when it fails.
inline constexpr int kNoOrdinaryUser = 100;
int AsOrdinaryUser(const std::function<int()>& fn);

// The text as one word for the shell (between single quotes).
std::string ShellQuote(const std::string& text);

} // namespace veltrik::test
