#pragma once
// Text from outside as the windows show it: the hostile texts of the tests,
// and checks that a label, a cell or the prompt's message box shows such a
// text as plain text within the display limits.
#include "common/qt/Prompt.h"

#include <QSize>
#include <QString>

#include <vector>

class QLabel;
class QWidget;

namespace veltrik::test {

struct HostileText {
    const char* Name;
    QString Text;
};
// Markup that a rich-text widget would act on (an image read from
// /dev/zero, a red headline, tables nested ten thousand deep) and a
// 100 KB text.
const std::vector<HostileText>& HostileTexts();

// The prompt's message box for the message, shown offscreen and laid out.
struct ShownBox {
    Qt::TextFormat Format = Qt::AutoText;
    QString Text;
    QString Details;
    QSize Size;
};
ShownBox ShowMessageBox(const QString& message, ui::PromptKind kind = ui::PromptKind::Error);

// Empty when the box shows the message as plain text within the message
// limits, with the whole message in its details when it had to be cut;
// otherwise what is wrong.
QString MessageBoxFault(const QString& message);
// Empty when the label shows `full` as plain text, cut as QtText's Shown
// cuts it; otherwise what is wrong.
QString PlainLabelFault(const QLabel& label, const QString& full);
// Empty when every label of the window is plain text (or a text of its own
// that holds no markup) within the message limits; otherwise the first
// label that is not.
QString LabelsFault(const QWidget& window);

} // namespace veltrik::test
