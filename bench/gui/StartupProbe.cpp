// The two programs the start-up benchmark starts, built from this one file:
//   veltrik_startup_probe FD  starts as veltrik does (main.cpp) in the current
//                             folder;
//   bare_startup_probe FD     (VELTRIK_BARE_PROBE) a bare Qt Widgets program
//                             showing one empty window of the main window's size;
//   label_startup_probe FD    (VELTRIK_BARE_PROBE and VELTRIK_LABEL_PROBE) the
//                             same window showing one label, the least a window
//                             with text pays: the font set-up and one shaped,
//                             drawn word.
// Each writes one byte to the file descriptor FD once the first paint of its
// window is done, and ends at once. veltrik_startup_probe FD PNG also saves
// the main window as that first paint drew it into the file PNG, to compare
// the look of the start before and after a change.
#ifndef VELTRIK_BARE_PROBE
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <utility>
#include <unistd.h>

namespace {

// After the window's first paint event the rest of the backing store's
// flush runs; the byte goes out from the next round of the event loop.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(int fd, QString png = {}) : fd_(fd), png_(std::move(png)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const int fd = fd_;
            auto* window = qobject_cast<QWidget*>(watched);
            QTimer::singleShot(0, [fd, window, png = png_] {
                if (!png.isEmpty() && window && !window->grab().save(png)) _exit(4);
                const char done = 'p';
                if (write(fd, &done, 1) != 1) _exit(3);
                _exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int fd_;
    QString png_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv) {
#ifdef VELTRIK_BARE_PROBE
    if (argc != 2) return 2;
#else
    if (argc != 2 && argc != 3) return 2;
#endif
    const int fd = std::atoi(argv[1]);
#ifdef VELTRIK_BARE_PROBE
    QApplication app(argc, argv);
    FirstPaint watch(fd);
    QWidget window;
    window.resize(601, 681);
#ifdef VELTRIK_LABEL_PROBE
    auto* label = new QLabel(QStringLiteral("Veltrik"), &window);
    label->move(8, 8);
#endif
    window.installEventFilter(&watch);
    window.show();
    return QApplication::exec();
#else
    // As main.cpp.
    veltrik::ui::BackgroundStep fonts(veltrik::ui::ReadFontConfiguration);
    QApplication app(argc, argv);
    veltrik::ui::BackgroundStep painting(veltrik::ui::PrepareFirstPaint);
    fonts.Wait();
    FirstPaint watch(fd, argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    veltrik::Workspace workspace;
    veltrik::ui::AppWindows windows;
    if (!veltrik::ui::StartProgram(workspace, windows,
                                   [&](veltrik::ui::MainWindow& main) { main.installEventFilter(&watch); }))
        return 1;
    return QApplication::exec();
#endif
}
