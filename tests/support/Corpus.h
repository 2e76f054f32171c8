#pragma once
// The real item data below VELTRIK_CORPUS_DIR (the CMake cache variable);
// tests that read it report themselves skipped when it is absent.
#include <string>
#include <string_view>

namespace veltrik::test {

inline std::string CorpusFile(std::string_view name) {
    return std::string(VELTRIK_CORPUS_DIR) + "/" + std::string(name);
}
inline std::string CorpusItemDb() { return CorpusFile("item_db.txt"); }

} // namespace veltrik::test
