#pragma once
// The cursor files both programs load from the current directory.
#include <string_view>

namespace veltrik {

inline constexpr std::string_view kNormalCursorFile = "cur\\cursor.anis";
// Over a control that reacts to a click.
inline constexpr std::string_view kClickCursorFile = "cur\\cursor2.anis";
// While the mouse drags a window.
inline constexpr std::string_view kMoveCursorFile = "cur\\move.anis";

} // namespace veltrik
