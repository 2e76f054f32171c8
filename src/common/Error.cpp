/*
 * Builds the texts of error messages: a German reason for an errno value, the line about a form
 * field, and a quotable form of raw text.
 */
#include "common/Error.h"

#include <cerrno>
#include <cstring>

namespace veltrik {

// The program speaks German; the system's own texts are English, so the
// reasons a user meets are given here. Anything rarer keeps the system's.
std::string SystemReason(int err) {
    switch (err) {
    case ENOENT: return "Datei oder Ordner nicht gefunden";
    case EACCES: return "Zugriff verweigert";
    case EPERM: return "Vorgang nicht erlaubt";
    case ENOSPC: return "Kein Platz mehr auf dem Datentr\xE4ger";
    case EDQUOT:
        // The literal is split because a hexadecimal escape takes in every hex digit after it: the
        // b of the second part would be read as part of \xFC.
        return "Speicherkontingent \xFC"
               "berschritten";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case EISDIR: return "Ist ein Ordner";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
    case EFBIG: return "Die Datei ist zu gro\xDF";
    case EIO: return "Ein-/Ausgabefehler";
    case EEXIST: return "Die Datei gibt es schon";
    case ENAMETOOLONG: return "Der Name ist zu lang";
    case ELOOP: return "Zu viele symbolische Verkn\xFCpfungen";
    case EBUSY: return "Ger\xE4t oder Datei belegt";
    case EMFILE:
    case ENFILE: return "Zu viele offene Dateien";
    case ETXTBSY: return "Die Datei ist in Benutzung";
    default: return std::strerror(err);
    }
}

std::string FieldMessage(std::string_view caption, std::string_view key, std::string_view why) {
    return "Feld \"" + std::string(caption) + "\" (" + std::string(key) + "): " + std::string(why);
}

bool IsControlByte(char c) {
    // As a signed char, a byte such as 0xE4 would be negative and so count as below 0x20; the cast
    // keeps umlauts out of the control bytes.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// `max` counts bytes of the input, not of the result: with max 3, the bytes 41 1B 42 43 give
// A\x1bB and then the dots.
std::string ShownText(std::string_view text, std::size_t max) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < max; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (IsControlByte(text[i])) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += text[i];
        }
    }
    if (text.size() > max) out += "...";
    return out;
}

} // namespace veltrik
