#pragma once
// The GUI's edge: texts of the logic (bytes of a code page, Windows-1252
// unless told) to and from QString, through the one converter of the common
// folder.
#include "common/DisplayCut.h"
#include "common/Encoding.h"

#include <QString>
#include <string>
#include <string_view>

class QLabel;

namespace veltrik::ui {

QString FromBytes(std::string_view bytes, CodePage page = CodePage::Cp1252);
// Characters that the code page cannot hold become '?'.
std::string ToBytes(const QString& text, CodePage page = CodePage::Cp1252);
// Such a character throws VeltrikError naming it ("das Zeichen U+4E00 gibt
// es in Windows-1252 nicht", with the character itself when the message can
// show it).
std::string ToBytesStrict(const QString& text, CodePage page = CodePage::Cp1252);
// A folder text of the settings as the folder's name, and a folder's name
// as the folder text that opens it (FolderNameOfText, FolderTextOfName):
// nothing is lost, whatever characters the name has.
QString FromFolderText(std::string_view text);
std::string ToFolderText(const QString& name);
// Text from outside as a window shows it: cut by CutForDisplay.
struct TShownText {
    QString Text;
    bool Cut = false;
};
TShownText CutShown(const QString& text, const TDisplayLimits& limits = kMessageLimits);
inline QString Shown(const QString& text, const TDisplayLimits& limits = kMessageLimits) {
    return CutShown(text, limits).Text;
}
// A label that shows text from outside: plain text (never rich, whatever
// it looks like), cut for display.
void SetPlainText(QLabel& label, const QString& text);
// A tooltip holding text from outside: Qt shows a tooltip as rich text when
// it looks like markup, so the cut text is escaped inside a paragraph that
// keeps its line breaks and blanks.
QString PlainToolTip(const QString& text);
// That message, for a strict conversion of the logic.
[[noreturn]] void ThrowLacksCharacter(const UnwritableCharacter& e);

} // namespace veltrik::ui
