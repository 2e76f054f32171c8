/*
 * Index checks for reading and changing the list: IndexError never returns, so neither method
 * touches the vector with an index outside it.
 */
#include "common/LineList.h"

#include "common/Error.h"

namespace veltrik {

namespace {
[[noreturn]] void IndexError(std::size_t i) {
    throw VeltrikError("Die Liste hat keine Zeile mit dem Index " + std::to_string(i) + ".");
}
} // namespace

const std::string& LineList::At(std::size_t i) const {
    if (i >= lines_.size()) IndexError(i);
    return lines_[i];
}

void LineList::Set(std::size_t i, std::string text) {
    // With two lines, index 2 appends and index 3 throws.
    if (i < lines_.size())
        lines_[i] = std::move(text);
    else if (i == lines_.size())
        lines_.push_back(std::move(text));
    else
        IndexError(i);
}

} // namespace veltrik
