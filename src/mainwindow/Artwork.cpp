#include "mainwindow/Artwork.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QResource>

#include <array>

namespace veltrik::ui {
namespace {

// A picture drawn at build time as bare pixels (resources/CMakeLists.txt),
// shown as it lies in the program: no file is read, nothing is decoded. A
// resource missing or of the wrong length gives a null image.
QImage DrawnPicture(const QString& resource, QSize size) {
    const QResource file(resource);
    const qint64 length = qint64(size.width()) * size.height() * 4;
    if (!file.isValid() || file.compressionAlgorithm() != QResource::NoCompression || file.size() != length) return {};
    return QImage(file.data(), size.width(), size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied);
}

// The program icon in the sizes drawn at build time. Another size asked for
// is drawn from the nearest larger one (the largest when none is larger);
// each size once.
class DrawnIconEngine final : public QIconEngine {
public:
    QIconEngine* clone() const override { return new DrawnIconEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kSides) sizes.append(QSize(side, side));
        return sizes;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.isEmpty()) return {};
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        if (const auto drawn = drawn_.constFind(key); drawn != drawn_.constEnd()) return *drawn;
        int side = kSides.back();
        for (int offered : kSides) {
            if (offered >= size.width() && offered >= size.height()) {
                side = offered;
                break;
            }
        }
        QImage picture = DrawnPicture(QStringLiteral(":/veltrik/icon-%1.argb").arg(side), QSize(side, side));
        if (!picture.isNull() && picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QPixmap pixmap = QPixmap::fromImage(picture);
        drawn_.insert(key, pixmap);
        return pixmap;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static constexpr std::array<int, 6> kSides{16, 24, 32, 48, 64, 128}; // as resources/CMakeLists.txt draws them
    QHash<quint64, QPixmap> drawn_;
};

} // namespace

QPixmap BannerPixmap(qreal devicePixelRatio) {
    if (devicePixelRatio <= 1)
        return QPixmap::fromImage(DrawnPicture(QStringLiteral(":/veltrik/banner.argb"), {600, 150}));
    QPixmap sharp = QPixmap::fromImage(DrawnPicture(QStringLiteral(":/veltrik/banner@2x.argb"), {1200, 300}));
    sharp.setDevicePixelRatio(2);
    return sharp;
}

QIcon ProgramIcon() { return QIcon(new DrawnIconEngine); }

} // namespace veltrik::ui
