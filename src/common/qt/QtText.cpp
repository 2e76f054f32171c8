/*
 * Carries text between the logic's code-page bytes and QString, with UTF-8 as the step between on
 * each route. Text bound for a label or tooltip passes through CutShown first, and is then set as
 * plain text or escaped. A strict conversion that meets an unwritable character ends in
 * ThrowLacksCharacter, which builds the German message.
 */
#include "common/qt/QtText.h"

#include "common/Error.h"
#include "common/Path.h"

#include <QLabel>

namespace veltrik::ui {
namespace {

// Borrows the array's buffer: a view of a temporary must be used up within the same full
// expression.
std::string_view View(const QByteArray& utf8) {
    return std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

} // namespace

QString FromBytes(std::string_view bytes, CodePage page) {
    const std::string utf8 = DecodeText(page, bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToBytes(const QString& text, CodePage page) { return EncodeTextLossy(page, View(text.toUtf8())); }

std::string ToBytesStrict(const QString& text, CodePage page) {
    try {
        return EncodeText(page, View(text.toUtf8()));
    } catch (const UnwritableCharacter& e) {
        ThrowLacksCharacter(e);
    }
}

QString FromFolderText(std::string_view text) {
    const std::string utf8 = FolderNameOfText(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToFolderText(const QString& name) { return FolderTextOfName(View(name.toUtf8())); }

TShownText CutShown(const QString& text, const TDisplayLimits& limits) {
    // Cheap for the common short text: nothing to cut.
    if (static_cast<std::size_t>(text.size()) <= limits.Word && !text.contains(QLatin1Char('\n'))) return {text, false};
    const QByteArray utf8 = text.toUtf8();
    const TDisplayCut cut = CutForDisplay(View(utf8), limits);
    // An uncut text goes back as it came, without being rebuilt from UTF-8.
    return {cut.Cut ? QString::fromUtf8(cut.Text.data(), static_cast<qsizetype>(cut.Text.size())) : text, cut.Cut};
}

void SetPlainText(QLabel& label, const QString& text) {
    label.setTextFormat(Qt::PlainText);
    label.setText(Shown(text));
}

QString PlainToolTip(const QString& text) {
    // Wrapped in a paragraph, an empty text would no longer be empty, and Qt shows no tooltip only
    // for an empty string.
    if (text.isEmpty()) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(Shown(text).toHtmlEscaped());
}

void ThrowLacksCharacter(const UnwritableCharacter& e) {
    // Messages are Windows-1252: the character itself is shown when it can
    // be, its number always.
    const char32_t c = e.Character();
    const QString one = QString::fromUcs4(&c, 1);
    // Padded to at least four hex digits: 0xE9 gives U+00E9.
    const QString code = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    QString shown = code;
    try {
        // Encoded as a test: if this throws, the number stands alone.
        const std::string glyph = EncodeText(CodePage::Cp1252, View(one.toUtf8()));
        // Control characters, U+0080 to U+009F among them, have no visible glyph to quote.
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) shown += QStringLiteral(" \u201E%1\u201C").arg(one);
    } catch (const VeltrikError&) {}
    // The lossy conversion is used because ToBytesStrict could lead back into this function.
    throw VeltrikError(
        ToBytes(QStringLiteral("das Zeichen %1 gibt es in %2 nicht")
                    .arg(shown, QString::fromUtf8(CodePageRow(e.Page()).Name.data(),
                                                  static_cast<qsizetype>(CodePageRow(e.Page()).Name.size())))));
}

} // namespace veltrik::ui
