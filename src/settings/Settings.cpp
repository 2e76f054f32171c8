#include "settings/Settings.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"

namespace veltrik {
namespace {

// What each line of conf.ini holds, as the messages name it.
constexpr std::string_view LineName(std::size_t line) {
    switch (line) {
    case kDbFolderLine: return "Pfad zum DB Ordner";
    case kDataFolderLine: return "Pfad zum Data Ordner";
    case kOptionCodeLine: return "Optionscode";
    case kVersionLine: return "Version";
    default: return {};
    }
}

const TOptionCodeRow* FindOptionCode(std::string_view code) {
    for (const auto& row : OptionCodeTable)
        if (row.Code == code) return &row;
    return nullptr;
}

} // namespace

bool AskAtStart(std::string_view optionCode) {
    const TOptionCodeRow* row = FindOptionCode(optionCode);
    return row && row->AskAtStart;
}

bool BorderAtStart(std::string_view optionCode) {
    const TOptionCodeRow* row = FindOptionCode(optionCode);
    return row && row->BorderAtStart;
}

Settings::Settings(std::string path) : path_(path.empty() ? BuildPath(kSettingsFileName) : std::move(path)) {}

bool Settings::LoadSettings() {
    if (!FileExists(path_)) return true;
    SettingsList.Assign(ReadLineFile(path_));
    // Each line is taken in turn, so a short file fills what it holds
    // before the missing line is reported.
    DbFolder = Line(kDbFolderLine);
    DataFolder = Line(kDataFolderLine);
    return AskAtStart(Line(kOptionCodeLine));
}

const std::string& Settings::Line(std::size_t i) const {
    const std::size_t count = SettingsList.Count();
    if (i < count) return SettingsList.At(i);
    // Lines are counted from 1 here, as a text editor shows them.
    std::string message = "Die Einstellungsdatei \"" + path_ + "\" ";
    if (count == 0)
        message += "ist leer";
    else
        message += "hat nur " + std::to_string(count) + (count == 1 ? " Zeile" : " Zeilen");
    message += ": Zeile " + std::to_string(i + 1);
    if (const std::string_view name = LineName(i); !name.empty()) message += " (" + std::string(name) + ")";
    message += " fehlt.";
    throw VeltrikError(message);
}

void Settings::StoreSettings(const std::string& dbFolder, const std::string& dataFolder, bool keep, bool border) {
    // The fields are in force whatever happens to the file.
    DbFolder = dbFolder;
    DataFolder = dataFolder;
    // Settings not kept are not stored: only looking at them (OK is the
    // dialog's only way out) must not bring the dialog back at every start.
    if (!keep) return;
    SettingsList.Set(kDbFolderLine, dbFolder);
    SettingsList.Set(kDataFolderLine, dataFolder);
    SettingsList.Set(kOptionCodeLine, border ? "2" : "1");
    SettingsList.Set(kVersionLine, std::string(ProgramVersion));
    WriteLineFile(path_, SettingsList.Lines());
}

void Settings::PickFolder(FolderKind which, const std::string& path) {
    // Nothing selected: the field keeps its folder.
    if (path.empty()) return;
    (which == FolderKind::Db ? DbFolder : DataFolder) = path;
}

void Settings::WriteVersionOnClose() {
    // Without folders and option code there is nothing worth keeping.
    if (SettingsList.Count() <= kOptionCodeLine) return;
    SettingsList.Set(kVersionLine, std::string(ProgramVersion));
    WriteLineFile(path_, SettingsList.Lines());
}

std::optional<bool> Settings::BorderFromCreatedWindow() const {
    // A file without option code has been reported once by LoadSettings.
    if (!FileExists(path_) || SettingsList.Count() <= kOptionCodeLine) return std::nullopt;
    const std::string& code = SettingsList.At(kOptionCodeLine);
    if (code == "1") return true;
    if (code == "0") return false;
    return std::nullopt;
}

std::optional<bool> Settings::BorderFromAmountDialog() const {
    if (!FileExists(path_) || SettingsList.Count() <= kOptionCodeLine) return std::nullopt;
    return BorderAtStart(SettingsList.At(kOptionCodeLine));
}

} // namespace veltrik
