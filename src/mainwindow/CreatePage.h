#pragma once
// Page "Erstellen" of the main window: the generated texts and the buttons
// that generate them, put the item line into the lists, write the data files
// and start the update check.
#include "lists/DataFiles.h"
#include "mainwindow/Session.h"

#include <QWidget>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;
class QPlainTextEdit;

namespace veltrik::ui {

struct AppWindows;

class CreatePage : public QWidget {
    Q_OBJECT
public:
    // What the page uses of the rest of the main window.
    struct THooks {
        // Carries the whole form into the item before a generation; may
        // throw VeltrikError.
        std::function<void()> FormToItem;
        // Shows the texts of a generation on every page that shows them.
        std::function<void()> TextsGenerated;
        // The data files chosen on page "Extras".
        std::function<DataFileChoice()> ChosenDataFiles;
        // The item was put back to its start ("NEU"): every page shows it
        // anew, and the form's command boxes are as at start.
        std::function<void()> ItemChanged = {};
    };

    CreatePage(Session& session, AppWindows& windows, THooks hooks, QWidget* parent = nullptr);

    // The texts of the last generation: Edit15 and Memo1 ... Memo7.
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
    void Button2Click();
    // "ERSTELLEN2": generates, then adds the line to the created-items list.
    void Button22Click();
    // "IN ITEM_DB2": the line of the last generation into the item_db2 list.
    void Button15Click();
    // "IN TXT DATEN EINFÜGEN": after the question, the chosen data files.
    void Button14Click();
    // "IN DATENBANK": the line of the last generation into the server's
    // item table (Überschreiben? when its ID is there).
    void DatabaseButtonClick();
    // Offered only with an option file; the hint says why not.
    void ShowDatabaseState();
    // The "Warnung" question when the line's ID or AegisName stands in the
    // db folder's item files or in `target` already; true goes on.
    bool ConfirmNoClash(const std::string& line, const ItemList* target);

    Session& session_;
    AppWindows& windows_;
    THooks hooks_;

    QLineEdit* edit15_ = nullptr;
    QPushButton* databaseButton_ = nullptr;
    std::array<QPlainTextEdit*, 7> memos_{};
};

} // namespace veltrik::ui
