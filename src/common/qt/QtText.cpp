#include "common/qt/QtText.h"

#include <QList>

#include "common/Encoding.h"
#include "common/Error.h"

namespace veltrik::ui {

QString FromBytes(std::string_view bytes) {
    const std::string utf8 = Cp1252ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToBytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1252Lossy(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string ToBytesStrict(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    try {
        return Utf8ToCp1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    } catch (const VeltrikError&) {
        // Name the first character the code page lacks, as the user sees it.
        for (const uint code : text.toUcs4()) {
            const char32_t c = code;
            const QString one = QString::fromUcs4(&c, 1);
            const QByteArray bytes = one.toUtf8();
            try {
                Utf8ToCp1252(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            } catch (const VeltrikError&) {
                const QString code =
                    QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
                throw VeltrikError(ToBytes(
                    QStringLiteral("das Zeichen %1 \u201E%2\u201C gibt es in Windows-1252 nicht").arg(code, one)));
            }
        }
        throw;
    }
}

} // namespace veltrik::ui
