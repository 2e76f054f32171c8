/*
 * Runs a handler and turns a std::exception into an error box and false; other thrown types pass
 * through.
 */
#include "common/qt/ErrorGuard.h"

#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"

#include <exception>

namespace veltrik::ui {

bool Guard(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ShowError(parent, FromBytes(e.what()));
    }
    return false;
}

} // namespace veltrik::ui
