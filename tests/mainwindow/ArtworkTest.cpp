// The program's artwork. The icon as the window system and the tray take it:
// every offered size gives a pixmap of that size, drawn (not empty) with
// see-through corners, the same each time it is asked for; sizes not offered
// are drawn too. The banner as the main window shows it.
#include "mainwindow/Artwork.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace veltrik::ui;

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void IconIsDrawnAtEverySize() {
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        QList<QSize> sizes = icon.availableSizes();
        QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(128, 128)),
                 "the window system picks its sizes from these");
        sizes.append(QSize(20, 20)); // a size that is not offered
        sizes.append(QSize(256, 256));
        for (const QSize& size : sizes) {
            const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), size);
            const QPoint centre(size.width() / 2, size.height() / 2);
            QVERIFY2(qAlpha(image.pixel(centre)) == 255, qPrintable(QStringLiteral("empty at %1").arg(size.width())));
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32), image);
        }
    }

    // The banner is drawn at build time; the picture must be there whole.
    void BannerIsWholeAndOpaque() {
        const QImage banner = BannerPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(banner.size(), QSize(600, 150));
        for (const QPoint at : {QPoint(0, 0), QPoint(599, 0), QPoint(0, 149), QPoint(599, 149), QPoint(300, 75)})
            QCOMPARE(qAlpha(banner.pixel(at)), 255);
    }

    void CopiesAndNewIconsDrawAlike() {
        const QIcon first = ProgramIcon();
        const QIcon copy = first; // as the window and the tray hold it
        const QImage a = first.pixmap(QSize(48, 48)).toImage();
        QCOMPARE(copy.pixmap(QSize(48, 48)).toImage(), a);
        QCOMPARE(ProgramIcon().pixmap(QSize(48, 48)).toImage(), a);
    }
};

QTEST_MAIN(ArtworkTest)
#include "ArtworkTest.moc"
