#pragma once
// Whether the tests run under continuous integration (CI=true), where a
// missing helper program fails a test instead of skipping it.
#include <cstdlib>
#include <string_view>

namespace veltrik::test {

inline bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

} // namespace veltrik::test
