#include "settings/Settings.h"

#include "common/LineFile.h"
#include "common/Path.h"

namespace veltrik {
namespace {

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

Settings::Settings(std::string path)
    : path_(path.empty() ? BuildPath(kSettingsFileName) : std::move(path)) {}

bool Settings::LoadSettings() {
    if (!FileExists(path_)) return true;
    SettingsList.Assign(ReadLineFile(path_));
    // Each line is taken in turn, so a short file fills what it holds
    // before the missing index is reported.
    DbFolder = SettingsList.At(0);
    DataFolder = SettingsList.At(1);
    return AskAtStart(SettingsList.At(2));
}

void Settings::StoreSettings(const std::string& dbFolder, const std::string& dataFolder, bool keep, bool border) {
    // The fields are in force whatever happens to the file.
    DbFolder = dbFolder;
    DataFolder = dataFolder;
    // Settings not kept are stored all the same, with the code that opens
    // the dialog again at the next start ("0", or "3" with Border).
    const char* code = keep ? (border ? "2" : "1") : (border ? "3" : "0");
    SettingsList.Set(0, dbFolder);
    SettingsList.Set(1, dataFolder);
    SettingsList.Set(2, code);
    SettingsList.Set(3, std::string(ProgramVersion));
    WriteLineFile(path_, SettingsList.Lines());
}

void Settings::PickFolder(FolderKind which, const std::string& path) {
    (which == FolderKind::Db ? DbFolder : DataFolder) = path;
}

void Settings::WriteVersionOnClose() {
    // Without folders and option code there is nothing worth keeping.
    if (SettingsList.Count() < 3) return;
    SettingsList.Set(3, std::string(ProgramVersion));
    WriteLineFile(path_, SettingsList.Lines());
}

std::optional<bool> Settings::BorderFromCreatedWindow() const {
    if (!FileExists(path_)) return std::nullopt;
    const std::string& code = SettingsList.At(2);
    if (code == "1") return true;
    if (code == "0") return false;
    return std::nullopt;
}

std::optional<bool> Settings::BorderFromAmountDialog() const {
    if (!FileExists(path_)) return std::nullopt;
    return BorderAtStart(SettingsList.At(2));
}

} // namespace veltrik
