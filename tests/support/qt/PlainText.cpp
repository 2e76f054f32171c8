/*
 * Puts a text into the prompt's message box or takes a label, and compares what the Qt widgets
 * hold with what ui::CutShown and ui::Shown give for the same text. ShowMessageBox copies the
 * box's state into a ShownBox, which MessageBoxFault then judges after the box is gone. The checks
 * return at their first fault, so their order decides which message a test prints, and an empty
 * string means no fault.
 */
#include "support/qt/PlainText.h"

#include "common/qt/QtText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace veltrik::test {
namespace {

// Quotes at most 40 characters, so that a 100 KB text does not flood the test's output. Both
// values go into one arg() call, which fills the places in a single pass: a "%1" inside the text
// stays as it is.
QString Located(const char* what, const QString& text) {
    return QStringLiteral("%1 (text starts \"%2\")").arg(QString::fromUtf8(what), text.left(40));
}

} // namespace

const std::vector<HostileText>& HostileTexts() {
    static const std::vector<HostileText> texts = [] {
        // Grows by 18 characters a turn until 102400 are reached: 5689 turns, 102402 characters.
        QString lorem;
        while (lorem.size() < 100 * 1024) lorem += QStringLiteral("lorem ipsum dolor ");
        return std::vector<HostileText>{
            {"image of /dev/zero", QStringLiteral("<img src=/dev/zero>")},
            {"red headline", QStringLiteral("<h1><font color=red>PWNED</font></h1>")},
            {"nested tables", QStringLiteral("x") + QStringLiteral("<table><tr><td>").repeated(10000)},
            {"100 KB text", lorem},
        };
    }();
    return texts;
}

ShownBox ShowMessageBox(const QString& message, ui::PromptKind kind) {
    const std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(nullptr, kind, message, ui::PromptButtons::Ok);
    // As exec() shows it: laid out and painted.
    box->show();
    QApplication::processEvents();
    (void)box->grab();
    ShownBox shown;
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // The label inside the box does the drawing, so its format wins where it differs from the
    // box's own; without such a label the box's format stands.
    shown.Format = label && label->textFormat() != box->textFormat() ? label->textFormat() : box->textFormat();
    shown.Text = box->text();
    shown.Details = box->detailedText();
    shown.Size = box->size();
    box->hide();
    return shown;
}

QString MessageBoxFault(const QString& message) {
    const ShownBox box = ShowMessageBox(message);
    if (box.Format != Qt::PlainText) return Located("the box's text is not plain text", message);
    const ui::TShownText expected = ui::CutShown(message);
    if (box.Text != expected.Text) return Located("the box does not show the message as cut for display", message);
    if (box.Text.size() > static_cast<qsizetype>(kMessageLimits.Characters) + 1)
        return Located("the box shows too much", message);
    // Fails both ways: when a text was altered without being marked as cut, and when one marked as
    // cut equals the message.
    if (expected.Cut != (box.Text != message)) return Located("the cut is not marked", message);
    // The details hold the whole message, itself cut where it passes even
    // the details' bound.
    if (expected.Cut ? box.Details != ui::Shown(message, kDetailLimits) : !box.Details.isEmpty())
        return Located("the details do not hold the whole message (or hold one that was not cut)", message);
    // A line the box cannot wrap would make it wider than the screen.
    if (const QScreen* screen = QApplication::primaryScreen(); screen && box.Size.width() > screen->size().width())
        return Located("the box is wider than the screen", message);
    return {};
}

QString PlainLabelFault(const QLabel& label, const QString& full) {
    if (label.textFormat() != Qt::PlainText) return Located("the label's text is not plain text", full);
    if (label.text() != ui::Shown(full)) return Located("the label does not show the text as cut for display", full);
    return {};
}

QString LabelsFault(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // A label of another format passes as long as Qt would not take its text for markup.
        if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()))
            return QStringLiteral("%1 shows rich text").arg(label->objectName());
        if (label->text().size() > qsizetype(kMessageLimits.Characters) + 1)
            return QStringLiteral("%1 shows %2 characters").arg(label->objectName()).arg(label->text().size());
    }
    return {};
}

} // namespace veltrik::test
