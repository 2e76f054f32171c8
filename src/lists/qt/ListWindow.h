#pragma once
// TForm4 "item_db", TForm8 "item_db2", TForm7 "Erstellte Items": one design
// showing one of the workspace's lists.
#include "app/Workspace.h"
#include "lists/ItemList.h"

#include <QAbstractListModel>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>
#include <string>

class QFontMetrics;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace veltrik::ui {

class ProblemsWindow;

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

    // Shows only the lines at these positions (a find), or all of them.
    // Call inside a ResetScope.
    void SetRows(std::optional<std::vector<std::size_t>> rows) { rows_ = std::move(rows); }
    bool Filtered() const { return rows_.has_value(); }
    // The list position of a row of the view, and the row of a position
    // (none when a find hides it).
    std::size_t PositionOf(int row) const;
    std::optional<int> RowOf(std::size_t position) const;
    // Every row is as wide as the longest line, so the view scrolls
    // sideways far enough; measured anew after each change.
    void MeasureWidth(const QFontMetrics& metrics);

private:
    const ItemList& list_;
    std::optional<std::vector<std::size_t>> rows_;
    QSize rowSize_;
};

class ListWindow : public QWidget {
    Q_OBJECT
public:
    // Shows workspace.List(kind), which outlives the window; the window
    // reads the item and the picked line through the workspace's
    // operations, whose watches tell the main window what changed.
    ListWindow(ListKind kind, Workspace& workspace, QWidget* parent = nullptr);
    ~ListWindow() override;

    ItemList& List() { return list_; }
    // OpenList and show (or bring to the front); a failure is shown in the
    // error box and the window stays closed. Returns whether it opened.
    bool Open();
    // Colours of the list for the main window's Border look.
    void SetBorderLook(bool bordered);
    // A line added to the list (the workspace's AddLine), shown at once
    // when the window is open.
    void AddLine(std::string line);
    // Shows the list's lines and selection anew (after a change made on List()).
    void Refresh();
    // Ctrl+F: the find field below the buttons; the window grows by its
    // height. Escape closes it and shows every line again.
    void ShowFind();
    void CloseFind();
    // Selects a line from the program (no pick) and shows it, closing a find
    // that hides it.
    void SelectLine(std::size_t position);
    // Ctrl+Z / "Rückgängig" and Ctrl+Shift+Z / "Wiederholen": the list's
    // last change taken back or made again.
    void UndoChange();
    void RedoChange();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceChildren();
    void ApplyFind();
    // The positions the find text picks, and their count under the field.
    std::vector<std::size_t> FoundRows() const;
    void ShowFindCount();
    void AfterListChanged();
    // The title says whether the list holds the table's rows.
    void ShowCaption();
    // The check's problems of the lines as they are, into the problems window.
    void CheckIntoProblems();
    void ShowProblems();
    // The item_db2 window's database entries: the table's rows replace the
    // list; the list, or the selected line, goes into the table.
    void PullFromDatabaseClick();
    void PushToDatabaseClick();
    // "Sicherungen…": the backups of the list's file, one to restore.
    void ShowBackups();
    void LayOutNow();
    void ShowSelection();
    void UserSelected();
    void InsertPicked();
    void Overwrite();

    Workspace& workspace_;
    ItemList& list_;
    ItemListModel* model_ = nullptr;
    QListView* view_ = nullptr;
    QPushButton* insertButton_ = nullptr;
    QPushButton* overwriteButton_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* findCount_ = nullptr;
    ProblemsWindow* problems_ = nullptr;
    bool selecting_ = false; // the program is selecting: no pick
    int findHeight_ = 0;     // of the find row while it is shown
    int listInset_ = 0;      // how much narrower than the window the list is
};

} // namespace veltrik::ui
