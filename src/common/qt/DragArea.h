#pragma once
// The drag area of both programs (the main window's title bar, the updater's
// background): any mouse button held on it moves the window until it is
// released.
#include <QLabel>
#include <QPoint>

#include <string>

namespace veltrik::ui {

class DragArea : public QLabel {
    Q_OBJECT
public:
    explicit DragArea(QWidget* parent);

    // The application cursor while the mouse moves over the area (a cursor
    // file such as "cur\move.anis"); without one the cursor stays as it is.
    void SetMoveCursor(std::string cursorFile);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string moveCursor_;
    // A move by hand: where the window's corner lies from the pointer.
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace veltrik::ui
