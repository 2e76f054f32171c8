#pragma once
// A question an operation of the program asks, and how it asks it: the
// operation hands the question to an Asker, which the windows answer through
// their prompt and tests answer from a table.
#include <functional>
#include <string>

namespace veltrik {

// A question for the user: Ja / Nein, or Ja / Nein / Abbrechen.
struct TQuestion {
    std::string Text;
    bool Cancellable = false;

    bool operator==(const TQuestion&) const = default;
};

enum class TAnswer { Yes, No, Cancel };

using Asker = std::function<TAnswer(const TQuestion&)>;

} // namespace veltrik
