#pragma once
// A fresh folder per test, removed afterwards with all it holds; optionally
// the current directory while the test runs (for the bare names "conf.ini",
// "created.txt", "cur\cursor.anis").
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrik::test {

class TempDir {
public:
    // Throws std::runtime_error when no folder can be made.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return dir_; }
    // The path of `name` (which may hold folders: "db/item_db.txt") in the folder.
    std::string operator/(std::string_view name) const;
    // The folder is the current directory until the end of this object.
    void EnterAsCurrentDirectory();

private:
    std::string dir_;
    std::filesystem::path oldCwd_;
};

} // namespace veltrik::test
