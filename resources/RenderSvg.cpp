// veltrik-render-svg SVG WIDTH HEIGHT PNG: draws the SVG into a PNG of WIDTH
// by HEIGHT pixels on a transparent background, as the programs' own
// QSvgRenderer would draw it. A build tool: the banner is drawn once here
// rather than at every start, and the desktop's icon sizes are drawn for the
// package. It needs no display (a QImage, no window).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: veltrik-render-svg SVG WIDTH HEIGHT PNG\n");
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
    if (!image.save(QString::fromLocal8Bit(argv[4]), "PNG")) {
        std::fprintf(stderr, "veltrik-render-svg: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
