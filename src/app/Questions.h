#pragma once
// The texts of the questions and messages of the program's operations.
#include "common/Question.h"

#include <string_view>

namespace veltrik {

// Closing a list window (Ja saves).
inline constexpr std::string_view kSaveListQuestion = "Speichern?";
// Ending the program while a list holds unsaved changes (Ja saves them all,
// Nein ends without saving, Abbrechen keeps running).
inline constexpr std::string_view kUnsavedListsQuestion = "Ungespeicherte Listen speichern?";
// "NEU" on a form that differs from its start.
inline constexpr std::string_view kResetFormQuestion = "Das Formular auf den Anfang zur\xFC"
                                                       "cksetzen? Alle Eingaben gehen verloren.";
// "IN TXT DATEN EINFÜGEN": the question before, the message after.
inline constexpr std::string_view kDataFilesQuestion = "Wirklich alle daten in die txt files schreiben?";
inline constexpr std::string_view kDataFilesWrittenMessage = "Files wurde erfolgreich geschrieben.";
// The message of "IN DATENBANK" before anything was generated.
inline constexpr std::string_view kNothingGeneratedMessage = "Noch kein Item erstellt: erst ERSTELLEN.";

} // namespace veltrik
