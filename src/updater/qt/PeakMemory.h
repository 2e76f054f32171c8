#pragma once
// The largest resident memory the process has had, as the benchmark drivers
// print it.
#include "common/Integer.h"

#include <fstream>
#include <string>
#include <string_view>

namespace veltrik {

// Kibibytes, from the system's count (VmHWM); -1 where it gives none.
inline long PeakRssKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return static_cast<long>(ReadAsStrtol(std::string_view(line).substr(6), CBase::Decimal));
    return -1;
}

} // namespace veltrik
