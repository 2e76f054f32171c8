#include "common/qt/QtText.h"

#include "common/Encoding.h"

namespace veltrik::ui {

QString FromBytes(std::string_view bytes) {
    const std::string utf8 = Cp1252ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToBytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1252Lossy(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace veltrik::ui
