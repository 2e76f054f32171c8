/*
 * Makes a uniquely named folder with mkdtemp; the destructor goes back to the earlier current
 * directory, if it was changed, before removing the folder.
 */
#include "support/TempDir.h"

#include <stdexcept>
#include <unistd.h>

namespace veltrik::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrik-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder from " + pattern);
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!oldCwd_.empty()) std::filesystem::current_path(oldCwd_, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::string TempDir::operator/(std::string_view name) const { return dir_ + "/" + std::string(name); }

void TempDir::EnterAsCurrentDirectory() {
    // A second call keeps the directory saved first, not the temporary folder.
    if (oldCwd_.empty()) oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

} // namespace veltrik::test
