// The main program: creates its nine windows, shows the main window and runs
// until the main window closes.
#include "mainwindow/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    veltrik::ui::BackgroundStep fonts(veltrik::ui::ReadFontConfiguration);
    QApplication app(argc, argv);
    veltrik::ui::BackgroundStep painting(veltrik::ui::PrepareFirstPaint);
    fonts.Wait();
    veltrik::Workspace workspace;
    veltrik::ui::AppWindows windows;
    if (!veltrik::ui::StartProgram(workspace, windows)) return windows.EndedAtStart ? 0 : 1;
    return QApplication::exec();
}
