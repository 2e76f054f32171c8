#pragma once
// Finding lines in a list: the positions of the lines that contain a text,
// in file order, ignoring case. The list itself is never changed.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

// Positions of the lines holding `text` (Windows-1252 letters matched in
// either case), in file order; an empty text gives every position. A text of
// digits alone puts the lines whose ID is that number first.
std::vector<std::size_t> FilterLines(const std::vector<std::string>& lines, std::string_view text);
std::vector<std::size_t> FilterLines(std::span<const std::string_view> lines, std::string_view text);

} // namespace veltrik
