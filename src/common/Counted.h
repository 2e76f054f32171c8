#pragma once
// A count and its noun for a message: "1 Zeile", "0 Zeilen", "2 Zeilen".
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrik {

inline std::string Counted(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace veltrik
