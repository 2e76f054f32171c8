#pragma once
// The one error type of the program's logic. Its message names the file,
// index or text concerned; window handlers show it in the error box.
#include <stdexcept>
#include <string>

namespace veltrik {

class VeltrikError : public std::runtime_error {
public:
    explicit VeltrikError(const std::string& message) : std::runtime_error(message) {}
};

// The system's reason for an errno value, in German where the program's
// users meet it.
std::string SystemReason(int err);

} // namespace veltrik
