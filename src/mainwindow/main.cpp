// The main program: creates its nine windows, shows the main window and runs
// until the main window closes.
#include "mainwindow/Artwork.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(veltrik::ui::ProgramIcon());

    veltrik::ui::Session session;
    veltrik::ui::AppWindows windows;
    veltrik::ui::CreateWindows(session, windows);
    if (!windows.Main) return 1;
    veltrik::ui::EndWhenMainWindowCloses(*windows.Main);
    windows.Main->show();
    return QApplication::exec();
}
