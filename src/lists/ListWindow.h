#pragma once
// TForm4 "item_db", TForm8 "item_db2", TForm7 "Erstellte Items": one design
// over an ItemList.
#include "lists/ItemList.h"
#include "model/ItemDefinition.h"
#include "settings/Settings.h"

#include <QAbstractListModel>
#include <QWidget>
#include <functional>
#include <string>

class QListView;
class QPushButton;

namespace veltrik::ui {

struct ListWindowContext {
    TItemDefinition& Item;
    TGeneratorState& State;
    TItemTexts& Texts;
    std::string& PickBuffer;
    std::string& CodeScratch;
    veltrik::Settings& Config;
    // Runs after "Einfügen" has read a line into the item, so the main window
    // can show it.
    std::function<void()> ItemRead;
    // Runs after "überschreiben" has generated the texts anew (also when the
    // save failed afterwards), so the main window can show them.
    std::function<void()> TextsGenerated = {};
    // Runs before "Einfügen" and "überschreiben" use the item, so that what
    // was typed into the main window is in it; may throw VeltrikError.
    std::function<void()> FormToItem = {};
};

// The lines of an ItemList for a list view; texts are converted only for the
// rows the view asks for.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ItemListModel(const ItemList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Brackets a change of the whole list (also one that fails halfway).
    class ResetScope {
    public:
        explicit ResetScope(ItemListModel& model);
        ~ResetScope();
        ResetScope(const ResetScope&) = delete;
        ResetScope& operator=(const ResetScope&) = delete;

    private:
        ItemListModel& model_;
    };
    void BeginAppend();
    void EndAppend();

private:
    const ItemList& list_;
};

class ListWindow : public QWidget {
    Q_OBJECT
public:
    ListWindow(ListKind kind, ListWindowContext context, QWidget* parent = nullptr);

    ItemList& List() { return list_; }
    // OpenList and show (or bring to the front); a failure is shown in the
    // error box and the window stays closed. Returns whether it opened.
    bool Open();
    // Colours of the list for the main window's Border look.
    void SetBorderLook(bool bordered);
    // AddLine of the list, shown at once when the window is open.
    void AddLine(std::string line);
    // Shows the list's lines and selection anew (after a change made on List()).
    void Refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LayOutNow();
    void ShowSelection();
    void UserSelected();
    void Pick();
    void InsertPicked();
    void Overwrite();

    ItemList list_;
    ListWindowContext context_;
    ItemListModel* model_ = nullptr;
    QListView* view_ = nullptr;
    QPushButton* insertButton_ = nullptr;
    QPushButton* overwriteButton_ = nullptr;
    bool selecting_ = false; // the program is selecting: no pick
};

} // namespace veltrik::ui
