#pragma once
// Every window event handler runs inside Guard: a failure of the logic is
// shown in the error box ("Fehler", error icon) and the program goes on.
#include <functional>

class QWidget;

namespace veltrik::ui {

// Returns false when the handler failed (after showing the error).
bool Guard(QWidget* parent, const std::function<void()>& handler);

} // namespace veltrik::ui
