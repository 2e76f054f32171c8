// The updater "update": one window that checks for and fetches an update.
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "updater/DownloadList.h"
#include "updater/qt/UpdaterWindow.h"

#include <QApplication>
#include <QTimer>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::string baseUrl = veltrik::DefaultUpdateBaseUrl();
    try {
        baseUrl = veltrik::UpdateBaseUrl();
    } catch (const std::exception& e) {
        veltrik::ui::ShowError(nullptr, veltrik::ui::FromBytes(e.what()));
    }
    veltrik::ui::UpdaterWindow window(baseUrl);
    window.show();
    // "FormCreate", once the event loop runs.
    QTimer::singleShot(0, &window, &veltrik::ui::UpdaterWindow::Start);
    return app.exec();
}
