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

    // The banner is drawn at build time, once per pixel density; each picture
    // must be there whole and take the same 600 x 150 on the screen.
    void BannerIsWholeAndOpaque_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("scale");
        QTest::newRow("ratio 1") << qreal(1) << 1;
        QTest::newRow("ratio 2") << qreal(2) << 2;
        QTest::newRow("ratio 1.5") << qreal(1.5) << 2;
    }
    void BannerIsWholeAndOpaque() {
        QFETCH(qreal, ratio);
        QFETCH(int, scale);
        const QPixmap pixmap = BannerPixmap(ratio);
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(600, 150));
        const QImage banner = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(banner.size(), QSize(600 * scale, 150 * scale));
        const int w = banner.width() - 1, h = banner.height() - 1;
        for (const QPoint at : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h), QPoint(w / 2, h / 2)})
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
