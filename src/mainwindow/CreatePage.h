#pragma once
// Page "Erstellen" of the main window: the generated texts and the buttons
// that generate them, put the item line into the lists, write the data files
// and start the update check.
#include "app/Workspace.h"
#include "lists/DataFiles.h"

#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QPlainTextEdit;

namespace veltrik::ui {

class CreatePage : public QWidget {
    Q_OBJECT
public:
    // What the page uses of the rest of the main window (the form's sync and
    // the showing of the item and of new texts go through the workspace).
    struct THooks {
        // The data files chosen on page "Extras".
        std::function<DataFileChoice()> ChosenDataFiles;
        // The item was put back to its start ("NEU"): the form's command
        // boxes go back to their start too.
        std::function<void()> ItemReset = {};
    };

    CreatePage(Workspace& workspace, THooks hooks, QWidget* parent = nullptr);

    // The texts of the last generation: the item line and the seven client
    // table entries.
    void ShowTexts();
    // "NEU" (and Ctrl+N): the form, the scripts and the detail lines back to
    // their start values, after a question when they differ from them.
    void NewItem();

signals:
    // "UPDATE CHECK" was clicked.
    void UpdateCheckClicked();

private:
    void Build();
    // "ERSTELLEN": generates the item's texts.
    void OnGenerateClicked();
    // "ERSTELLEN2": generates, then adds the line to the created-items list.
    void OnGenerateAndAddClicked();
    // "IN ITEM_DB2": the line of the last generation into the item_db2 list.
    void OnAddToItemDb2Clicked();
    // "IN TXT DATEN EINFÜGEN": after the question, the chosen data files.
    void OnWriteDataFilesClicked();
    // "IN DATENBANK": the line of the last generation into the server's
    // item table (Überschreiben? when its ID is there).
    void OnDatabaseClicked();
    // Offered only with an option file; the hint says why not.
    void ShowDatabaseState();

    Workspace& workspace_;
    THooks hooks_;

    QLineEdit* itemLineEdit_ = nullptr;
    QPushButton* databaseButton_ = nullptr;
    std::array<QPlainTextEdit*, 7> tableTexts_{};
};

} // namespace veltrik::ui
