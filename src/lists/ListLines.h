#pragma once
// The lines of a list window, as views into the bytes they came from: the
// file's bytes as the list read them (one buffer, no copy per line) and the
// lines the list made itself (added, replaced). Those bytes are never
// changed, only added to, and copies of a ListLines share them, so a view
// stays valid as long as any copy holds it.
#include "common/LineFile.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

class ListLines {
public:
    using value_type = std::string_view;
    using size_type = std::size_t;
    using const_iterator = std::vector<std::string_view>::const_iterator;
    using iterator = const_iterator;
    using const_reference = const std::string_view&;
    using reference = const_reference;

    ListLines() = default;
    // Lines given whole (the rows of a table), each ended with `end`.
    ListLines(std::vector<std::string> lines, LineEnd end);

    // The lines of `bytes`, split as SplitLinesKeepingEnds splits them, each
    // with the end it had there; the views point into `bytes`.
    void AssignBytes(std::shared_ptr<const std::string> bytes);

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t i) const { return lines_[i]; }
    std::string_view front() const { return lines_.front(); }
    std::string_view back() const { return lines_.back(); }
    const_iterator begin() const { return lines_.begin(); }
    const_iterator end() const { return lines_.end(); }
    const std::vector<std::string_view>& Views() const { return lines_; }

    // How each line ended in its file (LineEnd::None for a last line
    // without one).
    LineEnd End(std::size_t i) const { return ends_[i]; }
    void SetEnd(std::size_t i, LineEnd end) { ends_[i] = end; }

    void Set(std::size_t i, std::string line);
    void Insert(std::size_t i, std::string line, LineEnd end);
    void Append(std::string line, LineEnd end) { Insert(lines_.size(), std::move(line), end); }
    void Erase(std::size_t i);

    // The bytes of the lines, each followed by its own end (a line without
    // one that is not the last by newEnd), as JoinLinesKeepingEnds joins.
    std::string Join(LineEnd newEnd) const;
    // A copy of the lines as strings of their own.
    std::vector<std::string> Copy() const;
    operator std::vector<std::string>() const { return Copy(); }

    // The same lines, their ends left aside.
    friend bool operator==(const ListLines& a, const ListLines& b) { return a.lines_ == b.lines_; }
    friend bool operator==(const ListLines& a, const std::vector<std::string>& b);

private:
    // The bytes the views point into.
    struct Storage {
        std::shared_ptr<const std::string> File;
        std::deque<std::string> Own; // a deque: adding moves no line
    };
    std::string_view Keep(std::string line);

    std::shared_ptr<Storage> storage_;
    std::vector<std::string_view> lines_;
    std::vector<LineEnd> ends_;
};

} // namespace veltrik
