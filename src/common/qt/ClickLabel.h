#pragma once
// The clickable label of both programs ("X", "_", "Update", the label row):
// the clickable cursor while the mouse is over it, optionally a text colour
// of its own, and a click on the left button's release inside it.
#include <QColor>
#include <QLabel>

#include <optional>

namespace veltrik::ui {

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(const QString& text, QWidget* parent);

    // The text turns `hover` while the mouse is over the label and is
    // `normal` otherwise (also after the label was hidden under the pointer,
    // which brings no leave). Without it the label keeps its palette's colour.
    void SetHoverColours(const QColor& normal, const QColor& hover);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The press is the label's own: it does not reach a drag area below.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetTextColour(const QColor& colour);

    struct THoverColours {
        QColor Normal;
        QColor Hover;
    };
    std::optional<THoverColours> colours_;
};

} // namespace veltrik::ui
