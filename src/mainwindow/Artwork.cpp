#include "mainwindow/Artwork.h"

#include <QPainter>
#include <QSvgRenderer>

namespace veltrik::ui {
namespace {

QPixmap Render(const QString& resource, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

} // namespace

QPixmap BannerPixmap() { return Render(QStringLiteral(":/veltrik/banner.svg"), QSize(600, 150)); }

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(Render(QStringLiteral(":/veltrik/icon.svg"), QSize(side, side)));
    return icon;
}

} // namespace veltrik::ui
