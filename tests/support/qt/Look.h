#pragma once
// Measuring the look of a window as drawn: where each caption's text lies
// (from the font metrics of the scale in force), whether it fits its widget
// and its parents, whether captions overlap, and the contrast of each
// caption's text against the pixels drawn behind it (relative luminance and
// contrast ratio of the web accessibility guidelines).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace veltrik::test {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double RelativeLuminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Contrast ratio of two colours, 1 to 21.
inline double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One caption as drawn: its widget, text, the rectangle its text takes and
// the room it has, both in the window's coordinates.
struct TCaption {
    QWidget* Widget = nullptr;
    QString Text;
    QRectF TextRect; // the lines' boxes
    QRectF InkRect;  // what the glyphs cover (one line; else the boxes)
    QRectF Room;
    QPalette::ColorRole Role = QPalette::WindowText;
};

// The text as drawn: without the "&" of a shortcut.
inline QString DrawnText(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The caption of one widget and its lines' box, if it shows one.
inline bool CaptionBoxOf(QWidget* window, QWidget* widget, TCaption& caption) {
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    const auto inWindow = [&at](const QRectF& r) { return r.translated(at); };
    caption.Widget = widget;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) return false;
        QString text = label->text();
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        if (label->buddy()) text = DrawnText(text);
        const QRectF room =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        caption.Text = text;
        caption.Room = inWindow(room);
        caption.TextRect = inWindow(QFontMetricsF(label->font()).boundingRect(room, flags, text));
        caption.Role = label->foregroundRole();
        return true;
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        if (box->title().isEmpty()) return false;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        const QString text = DrawnText(box->title());
        const QFontMetricsF metrics(box->font());
        caption.Text = text;
        caption.Room = inWindow(QRectF(box->rect()));
        // Drawn centred in the label's rectangle.
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        caption.TextRect =
            inWindow(QRectF(QRectF(label).center() - QPointF(size.width() / 2, size.height() / 2), size));
        caption.Role = QPalette::WindowText;
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || button->text().isEmpty()) return false;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = button->rect();
    const QString text = DrawnText(button->text());
    const QFontMetricsF metrics(button->font());
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    QRectF room;
    if (qobject_cast<QCheckBox*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        caption.TextRect = QRectF(QPointF(room.left(), room.center().y() - size.height() / 2), size);
        caption.Role = QPalette::WindowText;
    } else if (qobject_cast<QRadioButton*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        caption.TextRect = QRectF(QPointF(room.left(), room.center().y() - size.height() / 2), size);
        caption.Role = QPalette::WindowText;
    } else if (qobject_cast<QPushButton*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        caption.TextRect = QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
        caption.Role = QPalette::ButtonText;
    } else {
        return false;
    }
    caption.Text = text;
    caption.Room = inWindow(room);
    caption.TextRect = inWindow(caption.TextRect);
    return true;
}

// The glyphs' rectangle of a one-line text whose line box is `box`.
inline QRectF InkOf(const QFont& font, const QString& text, const QRectF& box) {
    if (text.contains(QLatin1Char('\n'))) return box;
    const QFontMetricsF metrics(font);
    const double left = box.left() + (box.width() - metrics.horizontalAdvance(text)) / 2;
    const QRectF ink = metrics.tightBoundingRect(text);
    // Centred in the box as drawn; the glyphs hang from the baseline.
    return ink.translated(left, box.top() + metrics.ascent());
}

// The caption of one widget, if it shows one.
inline bool CaptionOf(QWidget* window, QWidget* widget, TCaption& caption) {
    if (!CaptionBoxOf(window, widget, caption)) return false;
    caption.InkRect = caption.Text.contains(QLatin1Char('\n')) ||
                              caption.TextRect.height() > 1.5 * QFontMetricsF(widget->font()).lineSpacing()
                          ? caption.TextRect
                          : InkOf(widget->font(), caption.Text, caption.TextRect);
    return true;
}
// Every caption that shows in the window as it stands (widgets of pages not
// shown are left out).
inline std::vector<TCaption> Captions(QWidget* window) {
    std::vector<TCaption> captions;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window) continue;
        TCaption caption;
        if (CaptionOf(window, widget, caption)) captions.push_back(caption);
    }
    return captions;
}

// What cuts the caption: "" when it is whole, "room" when its lines are
// wider than its room, else the widget (itself, a parent, the window) that
// would clip its glyphs (half a pixel of rounding allowed for the lines, a
// pixel for the glyphs, whose box the font gives in whole pixels).
inline QString CutBy(QWidget* window, const TCaption& caption) {
    if (caption.TextRect.left() < caption.Room.left() - 0.5 || caption.TextRect.right() > caption.Room.right() + 0.5)
        return QStringLiteral("room");
    const QRectF& ink = caption.InkRect;
    for (QWidget* up = caption.Widget; up; up = up == window ? nullptr : up->parentWidget()) {
        const QRectF area(up == window ? QPoint(0, 0) : up->mapTo(window, QPoint(0, 0)), QSizeF(up->size()));
        if (!area.adjusted(-1, -1, 1, 1).contains(ink))
            return QString::fromLatin1(up->metaObject()->className()) + QLatin1Char(' ') + up->objectName();
    }
    return {};
}

inline bool Fits(QWidget* window, const TCaption& caption) { return CutBy(window, caption).isEmpty(); }

// The two captions' texts share pixels (a pixel of rounding allowed).
inline bool Overlap(const TCaption& a, const TCaption& b) {
    return a.InkRect.adjusted(1, 1, -1, -1).intersects(b.InkRect.adjusted(1, 1, -1, -1));
}

// The caption by its widget's name and its text, for messages.
inline QString Describe(const TCaption& caption) {
    return caption.Widget->objectName() + QStringLiteral(" \"") + caption.Text + QStringLiteral("\"");
}

// Each caption cut by its room or a widget, and each pair that overlaps.
inline QStringList LayoutFaults(QWidget* window, const std::vector<TCaption>& captions) {
    QStringList faults;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const QString cut = CutBy(window, captions[i]);
        if (!cut.isEmpty()) {
            const QRectF ink = captions[i].InkRect;
            faults << Describe(captions[i]) + QStringLiteral(" is cut by %1 (glyphs at %2,%3, %4 by %5)")
                                                  .arg(cut)
                                                  .arg(ink.x())
                                                  .arg(ink.y())
                                                  .arg(ink.width())
                                                  .arg(ink.height());
        }
        for (std::size_t j = i + 1; j < captions.size(); ++j)
            if (Overlap(captions[i], captions[j]))
                faults << Describe(captions[i]) + QStringLiteral(" overlaps ") + Describe(captions[j]);
    }
    return faults;
}

// The colour a caption's text is drawn in.
inline QColor TextColour(const TCaption& caption) {
    const QPalette::ColorGroup group = caption.Widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return caption.Widget->palette().color(group, caption.Role);
}

// The window drawn with every caption's text left out, at the scale in
// force; the captions' palettes are as before afterwards.
inline QImage GrabWithoutText(QWidget* window, const std::vector<TCaption>& captions) {
    // A palette of its own is put back as it was, an inherited one is
    // inherited again.
    std::map<QWidget*, QPalette> kept;
    for (const TCaption& caption : captions) {
        if (kept.count(caption.Widget)) continue;
        kept[caption.Widget] =
            caption.Widget->testAttribute(Qt::WA_SetPalette) ? caption.Widget->palette() : QPalette();
        QPalette clear = caption.Widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            clear.setColor(group, caption.Role, Qt::transparent);
        caption.Widget->setPalette(clear);
    }
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (auto& [widget, palette] : kept) widget->setPalette(palette);
    return image;
}

// The lowest contrast of the caption's text colour against the pixels under
// its lines' box in `background` (GrabWithoutText), where no widget stacked
// above the caption's own (a field set into a gap of the caption) covers
// them.
inline double WorstContrast(QWidget* window, const QImage& background, const TCaption& caption) {
    const double ratio = background.devicePixelRatio();
    const auto toPixels = [ratio](const QRectF& r) {
        return QRectF(r.topLeft() * ratio, r.size() * ratio).toAlignedRect();
    };
    const QRect pixels = toPixels(caption.TextRect).intersected(background.rect());
    std::vector<QRect> covered;
    if (QWidget* parent = caption.Widget->parentWidget()) {
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(caption.Widget) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings[i]);
            if (above && above->isVisibleTo(window) && !above->isWindow())
                covered.push_back(toPixels(QRectF(above->mapTo(window, QPoint(0, 0)), QSizeF(above->size()))));
        }
    }
    const QColor text = TextColour(caption);
    double worst = 21.0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (std::any_of(covered.begin(), covered.end(), [&](const QRect& r) { return r.contains(x, y); })) continue;
            worst = std::min(worst, ContrastRatio(text, QColor(background.pixel(x, y))));
        }
    return worst;
}

} // namespace veltrik::test
