/*
 * Holds a list's lines as views, with the line ends in a second vector under the same index. Text
 * the list makes itself goes through Keep, which stores the string before a view of it enters
 * lines_. Insert and Erase must change both vectors together, while Set leaves the line's end as
 * it was.
 */
#include "lists/ListLines.h"

#include <algorithm>

namespace veltrik {

ListLines::ListLines(std::vector<std::string> lines, LineEnd end) {
    lines_.reserve(lines.size());
    for (std::string& line : lines) lines_.push_back(Keep(std::move(line)));
    ends_.assign(lines_.size(), end);
}

void ListLines::AssignBytes(std::shared_ptr<const std::string> bytes) {
    // New storage: copies made before keep the bytes their views point into.
    storage_ = std::make_shared<Storage>();
    storage_->File = std::move(bytes);
    SplitLineViews(*storage_->File, lines_, ends_);
}

std::string_view ListLines::Keep(std::string line) {
    if (!storage_) storage_ = std::make_shared<Storage>();
    // Growing a deque at its end leaves its elements in place, so earlier views stay valid, even
    // those into short strings kept inside the string object.
    return storage_->Own.emplace_back(std::move(line));
}

void ListLines::Set(std::size_t i, std::string line) { lines_[i] = Keep(std::move(line)); }

void ListLines::Insert(std::size_t i, std::string line, LineEnd end) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), Keep(std::move(line)));
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(i), end);
}

// Only the view and its end go; the bytes stay in the storage, which copies of the list may share.
void ListLines::Erase(std::size_t i) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string ListLines::Join(LineEnd newEnd) const { return JoinLinesKeepingEnds(lines_, ends_, newEnd); }

std::vector<std::string> ListLines::Copy() const { return std::vector<std::string>(lines_.begin(), lines_.end()); }

bool operator==(const ListLines& a, const std::vector<std::string>& b) {
    // Given both ends of each range, std::equal returns false when the line counts differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace veltrik
