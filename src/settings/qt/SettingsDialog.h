#pragma once
// TAboutBox3 "Ordner Einstellungen": the two folders, the two boxes, the
// client's code page and OK.
#include "settings/Settings.h"
#include "settings/qt/OkOnlyDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace veltrik::ui {

class FolderPicker;

class SettingsDialog : public OkOnlyDialog {
    Q_OBJECT
public:
    SettingsDialog(veltrik::Settings& settings, FolderPicker* dbPicker, FolderPicker* dataPicker,
                   QWidget* parent = nullptr);

    // The creation step: LoadSettingsAtStart, fields filled from what it
    // read (also when it failed part-way; the failure is rethrown). Returns
    // AskAtStart.
    bool LoadAtStart();
    // The creation step's reading, for a start that makes the dialog only
    // when it asks or is first opened: client.ini, whose failure is shown
    // (over `parent`) and passed over, then LoadSettings, whose failure is
    // thrown after that. Returns AskAtStart.
    static bool LoadSettingsAtStart(veltrik::Settings& settings, QWidget* parent);
    // Fields and the hidden list from the settings in force.
    void ShowSettings();
    // What OK runs when "Client:" names another code page than the one in
    // force, before the page is stored; it throws to keep the old page.
    // Without it OK sets the page alone.
    void SetClientCodePageHook(std::function<void(CodePage)> hook) { clientHook_ = std::move(hook); }

    // Runs the dialog as start-up shows it: its close box and Escape then ask
    // kEndWithoutFoldersQuestion, and "Ja" ends the program (EndChosen).
    void ExecAtStart();
    bool EndChosen() const { return endChosen_; }
    static constexpr const char* kEndWithoutFoldersQuestion = "Veltrik ohne Ordner beenden?";

    // The close box and Escape: at start-up the question above; later the
    // dialog's cancel, which keeps the folders and boxes it was opened with.
    void reject() override;

    // The dialog's height with the "Client:" row above OK.
    static constexpr int kClientRowHeight = 23;

protected:
    void Opening() override;

private:
    void OnDbBrowseClicked();
    void OnDataBrowseClicked();
    void OnOkClicked();

    veltrik::Settings& settings_;
    FolderPicker* dbPicker_;
    FolderPicker* dataPicker_;
    QLineEdit* dbFolder_ = nullptr;
    QLineEdit* dataFolder_ = nullptr;
    QCheckBox* keep_ = nullptr;
    QCheckBox* border_ = nullptr;
    QListView* list_ = nullptr;
    QComboBox* client_ = nullptr;
    std::function<void(CodePage)> clientHook_;
    bool filling_ = false;
    bool atStart_ = false;
    bool endChosen_ = false;
    // What the opening found, for the cancel.
    std::string openedDb_;
    std::string openedData_;
    bool openedKeep_ = false;
    bool openedBorder_ = false;
};

} // namespace veltrik::ui
