#pragma once
// An ordered list of lines read and changed by index, as the settings file is
// kept in memory by both programs.
#include <cstddef>
#include <string>
#include <vector>

namespace veltrik {

class LineList {
public:
    LineList() = default;
    explicit LineList(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    std::size_t Count() const { return lines_.size(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    void Assign(std::vector<std::string> lines) { lines_ = std::move(lines); }
    void Clear() { lines_.clear(); }

    // Reading index i of a list of i lines or fewer throws VeltrikError naming i.
    const std::string& At(std::size_t i) const;
    // Replaces line i, or appends when the list holds exactly i lines; beyond
    // that it throws VeltrikError naming i and changes nothing.
    void Set(std::size_t i, std::string text);

private:
    std::vector<std::string> lines_;
};

} // namespace veltrik
