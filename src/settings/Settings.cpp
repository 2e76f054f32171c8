#include "settings/Settings.h"

#include "common/Counted.h"
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "common/SettingsFile.h"

#include <filesystem>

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
    try {
        SettingsList.Assign(ReadSettingsLines(path_));
    } catch (const VeltrikError& e) {
        // Nothing filled: the program starts as without the file.
        throw VeltrikError(std::string(e.what()) + ". Veltrik startet wie ohne Einstellungsdatei.");
    }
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
        message += "hat nur " + Counted(count, "Zeile", "Zeilen");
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
    // A file refused at start-up (too large) is not replaced.
    CheckSettingsFileNotOversized(path_);
    SettingsList.Set(kDbFolderLine, dbFolder);
    SettingsList.Set(kDataFolderLine, dataFolder);
    SettingsList.Set(kOptionCodeLine, border ? "2" : "1");
    SettingsList.Set(kVersionLine, std::string(ProgramVersion));
    CheckSettingsLinesFit(path_, SettingsList.Lines());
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
    // This run's lines are the file's of its start or of its own store;
    // another run (a second start from the menu) may have stored since.
    TakeSettingsFileAsItIsNow(path_, SettingsList);
    SettingsList.Set(kVersionLine, std::string(ProgramVersion));
    CheckSettingsLinesFit(path_, SettingsList.Lines());
    WriteLineFile(path_, SettingsList.Lines());
}

std::string Settings::ClientPath() const {
    return std::filesystem::path(path_).replace_filename(std::string(kClientFileName)).string();
}

namespace {

// The value of the code page line, blanks around it dropped; nullopt when
// the file has no such line. The first such line counts.
std::optional<std::string> ClientCodePageValue(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!line.starts_with(kClientCodePageKey)) continue;
        return std::string(TrimBlanks(std::string_view(line).substr(kClientCodePageKey.size())));
    }
    return std::nullopt;
}

} // namespace

void Settings::LoadClientSettings() {
    ClientCodePage = CodePage::Cp1252;
    const std::string path = ClientPath();
    // Anything in the file's place (a folder too) is read and reported.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return;
    const std::string fallback = "; es gilt Windows-1252 (bekannt sind " + CodePageNumbers() + ").";
    std::vector<std::string> lines;
    try {
        lines = ReadSettingsLines(path);
    } catch (const VeltrikError& e) {
        throw VeltrikError(std::string(e.what()) + fallback);
    }
    const std::optional<std::string> value = ClientCodePageValue(lines);
    if (!value)
        throw VeltrikError("Die Datei \"" + path + "\" nennt keine Codepage (es fehlt die Zeile \"" +
                           std::string(kClientCodePageKey) + "...\")" + fallback);
    const std::optional<CodePage> page = CodePageOfNumber(*value);
    if (!page)
        throw VeltrikError("Die Datei \"" + path + "\" nennt die unbekannte Codepage \"" + *value + "\"" + fallback);
    ClientCodePage = *page;
}

void Settings::StoreClientCodePage(CodePage page) {
    ClientCodePage = page;
    const std::string path = ClientPath();
    std::vector<std::string> lines;
    // A file refused at start-up (too large) is not replaced; one that cannot
    // be read is: it held no code page in force.
    CheckSettingsFileNotOversized(path);
    if (FileExists(path)) {
        try {
            lines = ReadSettingsLines(path);
        } catch (const VeltrikError&) {
            lines.clear();
        }
    }
    const std::string line = std::string(kClientCodePageKey) + std::string(CodePageRow(page).Number);
    bool set = false;
    for (std::string& l : lines) {
        if (l.starts_with(kClientCodePageKey)) {
            l = line;
            set = true;
            break;
        }
    }
    if (!set) lines.push_back(line);
    CheckSettingsLinesFit(path, lines);
    WriteLineFile(path, lines);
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
