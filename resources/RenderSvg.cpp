// veltrik-render-svg SVG WIDTH HEIGHT OUT: draws the SVG into a picture of
// WIDTH by HEIGHT pixels on a transparent background, as the programs' own
// QSvgRenderer would draw it. A build tool: the desktop's icon sizes are drawn
// as PNG files for the package; the main program's banner and window icon are
// drawn once here rather than at every start.
//   OUT ending in ".png"   a PNG file;
//   OUT ending in ".argb"  the bare pixels as a QImage of the format
//                          ARGB32_Premultiplied holds them (rows top to bottom,
//                          4 bytes a pixel in this machine's byte order), which
//                          the program shows without decoding (Artwork.cpp).
// It needs no display (a QImage, no window).
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: veltrik-render-svg SVG WIDTH HEIGHT OUT.png|OUT.argb\n");
        return 2;
    }
    int sides[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        sides[i] = QString::fromLocal8Bit(argv[2 + i]).toInt(&ok);
        if (!ok || sides[i] < 1 || sides[i] > 4096) {
            std::fprintf(stderr, "veltrik-render-svg: bad size %s\n", argv[2 + i]);
            return 2;
        }
    }
    const QString out = QString::fromLocal8Bit(argv[4]);
    const bool bare = out.endsWith(QLatin1String(".argb"));
    if (!bare && !out.endsWith(QLatin1String(".png"))) {
        std::fprintf(stderr, "veltrik-render-svg: %s ends in neither .png nor .argb\n", argv[4]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "veltrik-render-svg: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(sides[0], sides[1], QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    bool written = false;
    if (bare) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            written = true;
            for (int y = 0; y < image.height() && written; ++y)
                written = file.write(reinterpret_cast<const char*>(image.constScanLine(y)),
                                     qint64(image.width()) * 4) == qint64(image.width()) * 4;
            written = file.flush() && written;
        }
    } else {
        written = image.save(out, "PNG");
    }
    if (!written) {
        std::fprintf(stderr, "veltrik-render-svg: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
