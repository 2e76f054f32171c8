#include "common/qt/AppCursor.h"

#include <QApplication>
#include <QCursor>

namespace veltrik::ui {
namespace {
std::string g_file;
bool g_loaded = false;
bool g_overridden = false;
} // namespace

// Placeholder until the cursor file reader lands: always the default arrow.
void SetAppCursor(const std::string& fileName) {
    g_file = fileName;
    g_loaded = false;
    if (!g_overridden) {
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        g_overridden = true;
    } else {
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    }
}

const std::string& CurrentCursorFile() { return g_file; }
bool CurrentCursorLoaded() { return g_loaded; }

} // namespace veltrik::ui
