#include "updater/qt/UpdaterBackground.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace veltrik::ui {

UpdaterBackground::UpdaterBackground(QWidget* parent) : ui::DragArea(parent) {
    if (QFile::exists(QString::fromLatin1(kPictureResource))) {
        picture_ = new QSvgRenderer(QString::fromLatin1(kPictureResource), this);
        if (!picture_->isValid()) {
            delete picture_;
            picture_ = nullptr;
        }
    }
}

UpdaterBackground::~UpdaterBackground() = default;

void UpdaterBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picture_) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // The picture is drawn once for the size and scale; every label change
    // during a transfer repaints part of it from the copy.
    const qreal scale = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    if (drawn_.size() != pixels || drawn_.devicePixelRatio() != scale) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(scale);
        drawn_.fill(Qt::white);
        QPainter onCopy(&drawn_);
        picture_->render(&onCopy, QRectF(rect()));
    }
    painter.drawPixmap(0, 0, drawn_);
}

} // namespace veltrik::ui
