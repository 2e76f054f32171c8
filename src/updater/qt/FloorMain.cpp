// update-floor: a bare window of the toolkit with the updater's labels and
// progress bar (no HTTP client, no picture, no other library), shown until
// it is painted; prints its peak resident memory. It is the least any
// window with the same texts takes on the same platform, for
// bench/updater/throughput.sh to set the updater's peak against.
#include "updater/qt/PeakMemory.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(300, 200);
    const auto label = [&](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, &window);
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(x, y, w, 19);
        return l;
    };
    QLabel* close = label(QStringLiteral("X"), 280, 2, 17);
    QFont bold = close->font();
    bold.setBold(true);
    close->setFont(bold);
    const char* const names[] = {
        "Current Version:", "Version on Server:", "Update Availble:", "Download Speed:", "Transfer:"};
    const char* const values[] = {"4.0.0", "4.1.0", "Yes", "1500.00 KB/s", "1.5 MB/3 MB"};
    for (int i = 0; i < 5; ++i) {
        label(QString::fromLatin1(names[i]), 24, 33 + 20 * i, 116);
        label(QString::fromLatin1(values[i]), 142, 33 + 20 * i, 156);
    }
    auto* bar = new QProgressBar(&window);
    bar->setGeometry(24, 138, 153, 17);
    bar->setValue(50);
    bar->setTextVisible(false);
    QLabel* update = label(QStringLiteral("Update"), 24, 160, 120);
    QFont deco(QStringLiteral("Ink Swipes BRK"));
    deco.setPixelSize(21);
    update->setFont(deco);
    update->setFixedHeight(28);
    window.show();
    // Shown and painted a few times over, as the updater's window is.
    QTimer::singleShot(200, [] { QApplication::quit(); });
    QApplication::exec();
    std::printf("peak_rss_kib=%ld\n", veltrik::PeakRssKib());
    return 0;
}
