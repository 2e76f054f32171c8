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
    painter.fillRect(rect(), Qt::white);
    if (picture_) picture_->render(&painter, QRectF(rect()));
}

} // namespace veltrik::ui
