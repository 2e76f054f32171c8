#pragma once
// The updater window's background picture, which is also its drag area.
#include "common/qt/DragArea.h"

#include <QPixmap>

class QSvgRenderer;

namespace veltrik::ui {

class UpdaterBackground : public ui::DragArea {
    Q_OBJECT
public:
    // The picture drawn behind everything; without it the area is white.
    static constexpr const char* kPictureResource = ":/veltrik/updater-background.svg";

    explicit UpdaterBackground(QWidget* parent);
    ~UpdaterBackground() override;
    bool HasPicture() const { return picture_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* picture_ = nullptr;
    QPixmap drawn_; // the picture as last drawn, at the widget's size and scale
};

} // namespace veltrik::ui
