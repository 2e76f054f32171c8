#pragma once
// The one error type of the program's logic. Its message names the file,
// index or text concerned; window handlers show it in the error box.
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrik {

class VeltrikError : public std::runtime_error {
public:
    explicit VeltrikError(const std::string& message) : std::runtime_error(message) {}
};

// The system's reason for an errno value, in German where the program's
// users meet it.
std::string SystemReason(int err);

// The message about a field of the form: Feld "caption" (key): why.
std::string FieldMessage(std::string_view caption, std::string_view key, std::string_view why);

// A control byte (below 0x20, or 0x7F).
bool IsControlByte(char c);

// A text as a message quotes it: control bytes as \xHH, so that a NUL
// cannot cut the message short; after `max` bytes it is cut with "...".
std::string ShownText(std::string_view text, std::size_t max = std::string_view::npos);

} // namespace veltrik
