#pragma once
// The settings file "conf.ini" shared by both programs, as the main program
// keeps it: db folder, data folder, option code and version.
#include "common/Encoding.h"
#include "common/LineList.h"
#include "common/SettingsFile.h"
#include "common/Version.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

struct TOptionCodeRow {
    std::string_view Code;
    bool AskAtStart;
    bool BorderAtStart;
};
inline constexpr std::array<TOptionCodeRow, 4> OptionCodeTable{{
    {"0", true, false},
    {"1", false, false},
    {"2", false, true},
    {"3", true, true},
}};

// Whole, exact texts; any other text: no and no.
bool AskAtStart(std::string_view optionCode);
bool BorderAtStart(std::string_view optionCode);

enum class FolderKind { Db, Data };

class Settings {
public:
    // conf.ini in the current directory, by default.
    explicit Settings(std::string path = {});

    const std::string& Path() const { return path_; }
    LineList SettingsList;
    std::string DbFolder;   // the settings dialog's "db:" field
    std::string DataFolder; // the settings dialog's "data:" field
    // The code page of the client's texts (the settings dialog's "Client:"),
    // kept in client.ini beside conf.ini.
    CodePage ClientCodePage = CodePage::Cp1252;

    // Start-up: returns AskAtStart. Without a file: true, nothing filled. A
    // file too short to hold the option code throws VeltrikError naming the
    // file and its missing line; what it holds is filled all the same, and the
    // caller asks as it does without a file. A file over
    // kMaxSettingsFileBytes throws VeltrikError naming it, with nothing
    // filled: the program starts as without the file, and no store or close
    // writes over it.
    bool LoadSettings();
    // The settings dialog's OK with its two fields and two boxes: the fields
    // take the folders, always. Kept ("Einstellungen dauerhaft behalten."),
    // lines 0 to 3 become db folder, data folder, option code ("1", "2" with
    // border) and ProgramVersion (later lines kept) and the file is written.
    // Not kept, neither the list nor the file changes: the folders hold for
    // this run only. A failed write throws VeltrikError; the fields and the
    // list keep their new texts. A file over kMaxSettingsFileBytes is not
    // written over: VeltrikError, the fields in force all the same.
    void StoreSettings(const std::string& dbFolder, const std::string& dataFolder, bool keep, bool border);
    // OK of a folder picker: the selected folder's path. Empty (nothing
    // selected) leaves the field as it was.
    void PickFolder(FolderKind which, const std::string& path);
    // Main window's close: line 3 := ProgramVersion and the file written.
    // A list of fewer than three lines (nothing stored, no file) writes
    // nothing. Every write of the file is atomic (temporary file + rename).
    // The lines are the file's as it is now when it still holds three or
    // more: what another run in the same folder stored since stays.
    void WriteVersionOnClose();

    // What the start-up readers of line 2 do to the "Border" box: nullopt
    // leaves it; true or false set it. Without conf.ini both leave it, and so
    // do they while the list holds no option code (LoadSettings has reported
    // the short file). The created-items window sets it for "1" and clears it
    // for "0"; the amount dialog, created last, sets it to BorderAtStart of
    // the code.
    // client.ini, in the folder of conf.ini.
    std::string ClientPath() const;
    // Start-up: ClientCodePage from client.ini. Without the file it is
    // Windows-1252. A file that cannot be read or is over
    // kMaxSettingsFileBytes, that names no code page or an unknown one gives
    // Windows-1252 too and throws VeltrikError naming the file, what it
    // holds and the code pages known.
    void LoadClientSettings();
    // Sets ClientCodePage and writes it into client.ini (atomically), every
    // other line of the file as it was. A failed write, and a file over
    // kMaxSettingsFileBytes, which is not written over, throw VeltrikError;
    // the code page is in force all the same.
    void StoreClientCodePage(CodePage page);

    std::optional<bool> BorderFromCreatedWindow() const;
    std::optional<bool> BorderFromAmountDialog() const;

private:
    // Line i of the list; a missing line throws VeltrikError naming the file.
    const std::string& Line(std::size_t i) const;

    std::string path_;
};

} // namespace veltrik
