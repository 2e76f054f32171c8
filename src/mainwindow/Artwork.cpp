#include "mainwindow/Artwork.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace veltrik::ui {
namespace {

// The program icon, drawn from its SVG only at the sizes asked for (the
// window system asks for a few when a window is shown, an offscreen run for
// none), each once; the SVG is read at the first one.
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(QString resource) : resource_(std::move(resource)) {}

    QIconEngine* clone() const override { return new SvgIconEngine(resource_); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kSides) sizes.append(QSize(side, side));
        return sizes;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (size.isEmpty()) return {};
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        if (const auto drawn = drawn_.constFind(key); drawn != drawn_.constEnd()) return *drawn;
        if (!renderer_) renderer_ = std::make_unique<QSvgRenderer>(resource_);
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        if (renderer_->isValid()) {
            QPainter painter(&pixmap);
            renderer_->render(&painter);
        }
        drawn_.insert(key, pixmap);
        return pixmap;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static constexpr int kSides[] = {16, 24, 32, 48, 64, 128};
    QString resource_;
    std::unique_ptr<QSvgRenderer> renderer_;
    QHash<quint64, QPixmap> drawn_;
};

} // namespace

// Drawn from banner.svg at build time (veltrik-render-svg), as the SVG
// renderer would draw it here, without the cost at every start.
QPixmap BannerPixmap() { return QPixmap(QStringLiteral(":/veltrik/banner.png")); }

QIcon ProgramIcon() { return QIcon(new SvgIconEngine(QStringLiteral(":/veltrik/icon.svg"))); }

} // namespace veltrik::ui
