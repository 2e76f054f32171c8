#include "lists/qt/ListWindow.h"

#include "common/Counted.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/PromptAsker.h"
#include "common/qt/QtText.h"
#include "common/qt/ScreenPlace.h"
#include "database/qt/DatabaseActions.h"
#include "lists/ItemCheck.h"
#include "lists/LineReader.h"
#include "lists/ListFilter.h"
#include "lists/qt/ProblemsWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QShortcut>

#include <algorithm>
#include <QItemSelectionModel>
#include <QListView>
#include <QPalette>
#include <QPushButton>

namespace veltrik::ui {

// ---------------------------------------------------------------- model

ItemListModel::ItemListModel(const ItemList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(rows_ ? rows_->size() : list_.Lines().size());
}

std::size_t ItemListModel::PositionOf(int row) const {
    const auto r = static_cast<std::size_t>(row);
    return rows_ ? (r < rows_->size() ? (*rows_)[r] : list_.Lines().size()) : r;
}

std::optional<int> ItemListModel::RowOf(std::size_t position) const {
    if (position >= list_.Lines().size()) return std::nullopt;
    if (!rows_) return static_cast<int>(position);
    // Not sorted: a find by ID puts that line first.
    const auto any = std::find(rows_->begin(), rows_->end(), position);
    if (any == rows_->end()) return std::nullopt;
    return static_cast<int>(any - rows_->begin());
}

void ItemListModel::MeasureWidth(const QFontMetrics& metrics) {
    // The longest line in bytes stands for the widest one.
    const auto& lines = list_.Lines();
    std::size_t longest = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() > lines[longest].size()) longest = i;
    const int width = lines.empty() ? 0 : metrics.horizontalAdvance(Shown(FromBytes(lines[longest]), kCellLimits)) + 8;
    rowSize_ = QSize(width, metrics.height() + 2);
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != 0) return {};
    if (role == Qt::SizeHintRole && rowSize_.isValid()) return rowSize_;
    if (role != Qt::DisplayRole) return {};
    const auto& lines = list_.Lines();
    if (index.row() < 0) return {};
    const std::size_t position = PositionOf(index.row());
    if (position >= lines.size()) return {};
    // A line of the file, whatever it holds: the view draws it as plain
    // text, cut where no real line reaches.
    return Shown(FromBytes(lines[position]), kCellLimits);
}

ItemListModel::ResetScope::ResetScope(ItemListModel& model) : model_(model) { model_.beginResetModel(); }
ItemListModel::ResetScope::~ResetScope() { model_.endResetModel(); }

void ItemListModel::BeginAppend() {
    const int last = rowCount();
    beginInsertRows(QModelIndex(), last, last);
}
void ItemListModel::EndAppend() { endInsertRows(); }

// ---------------------------------------------------------------- window

namespace {

struct TWindowLook {
    const char* ObjectName;
    QPoint Position;
    QSize Client;
};

TWindowLook LookOf(ListKind kind) {
    switch (kind) {
    case ListKind::ItemDb: return {"TForm4", QPoint(213, 184), QSize(337, 233)};
    case ListKind::ItemDb2: return {"TForm8", QPoint(207, 450), QSize(338, 233)};
    case ListKind::Created: break;
    }
    return {"TForm7", QPoint(214, 114), QSize(337, 233)};
}

const QColor kNavy(0, 0, 128);
constexpr int kLayoutBatch = 4096;

} // namespace

ListWindow::ListWindow(ListKind kind, Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace), list_(workspace.List(kind)) {
    const TWindowLook look = LookOf(kind);
    setObjectName(QString::fromLatin1(look.ObjectName));
    ShowCaption();
    // A modeless top-level window of fixed size with close and minimise boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // Opens at its own size and can be resized: the list fills the window,
    // the buttons stay at the bottom.
    resize(look.Client);
    setMinimumSize(169, 60);
    listInset_ = look.Client.width() - 337;        // the item_db2 window is a pixel wider than its list
    move(FitOnScreen(look.Position, look.Client)); // moved into a screen too small for it
    // Closing a list window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    model_ = new ItemListModel(list_, this);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("ListBox1"));
    view_->setUniformItemSizes(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A freshly loaded list is laid out in batches after the first paint, so
    // a long file shows as fast as it loads; changes to a shown list are laid
    // out at once (LayOutNow) so that the scroll position stays.
    view_->setLayoutMode(QListView::Batched);
    view_->setBatchSize(kLayoutBatch);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setModel(model_);
    SetBorderLook(false);

    insertButton_ = new QPushButton(QStringLiteral("Einf\u00FCgen"), this);
    insertButton_->setObjectName(QStringLiteral("Button1"));
    insertButton_->setGeometry(0, 217, 169, 17);
    overwriteButton_ = new QPushButton(QStringLiteral("\u00FCberschreiben"), this);
    overwriteButton_->setObjectName(QStringLiteral("Button2"));

    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("FindEdit"));
    findEdit_->setPlaceholderText(QStringLiteral("Suchen"));
    findEdit_->installEventFilter(this);
    findEdit_->hide();
    findCount_ = new QLabel(this);
    findCount_->setObjectName(QStringLiteral("FindCount"));
    findCount_->hide();
    PlaceChildren();

    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, [this] { UndoChange(); });
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(redo, &QShortcut::activated, this, [this] { RedoChange(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] { ShowFind(); });
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { Guard(this, [&] { ApplyFind(); }); });
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] {
        // The first match is picked, as a click picks it.
        if (model_->rowCount() == 0) return;
        view_->selectionModel()->setCurrentIndex(model_->index(0), QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(model_->index(0));
        // A row selected already changes no selection: the pick is made here.
        UserSelected();
    });

    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* undo = menu.addAction(QStringLiteral("R\u00FCckg\u00E4ngig"));
        undo->setObjectName(QStringLiteral("UndoAction"));
        undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        undo->setEnabled(list_.CanUndo());
        QAction* redo = menu.addAction(QStringLiteral("Wiederholen"));
        redo->setObjectName(QStringLiteral("RedoAction"));
        redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        redo->setEnabled(list_.CanRedo());
        menu.addSeparator();
        QAction* check = menu.addAction(QStringLiteral("Pr\u00FCfen\u2026"));
        check->setObjectName(QStringLiteral("CheckAction"));
        QAction* backups = menu.addAction(QStringLiteral("Sicherungen\u2026"));
        backups->setObjectName(QStringLiteral("BackupsAction"));
        QAction* pull = nullptr;
        QAction* push = nullptr;
        QAction* database = nullptr;
        if (list_.Kind() == ListKind::ItemDb2) {
            menu.addSeparator();
            pull = menu.addAction(QStringLiteral("Aus Datenbank laden"));
            pull->setObjectName(QStringLiteral("PullAction"));
            push = menu.addAction(list_.Selected()
                                      ? QStringLiteral("In Datenbank schreiben (Zeile %1)").arg(*list_.Selected() + 1)
                                      : QStringLiteral("In Datenbank schreiben"));
            push->setObjectName(QStringLiteral("PushAction"));
            database = menu.addAction(QStringLiteral("Datenbank\u2026"));
            database->setObjectName(QStringLiteral("DatabaseAction"));
            if (!DatabaseAvailable()) {
                // Without an option file only the dialog, which says why.
                menu.setToolTipsVisible(true);
                for (QAction* a : {pull, push}) {
                    a->setEnabled(false);
                    a->setToolTip(PlainToolTip(DatabaseHint()));
                    a->setStatusTip(Shown(DatabaseHint()));
                }
            }
        }
        QAction* chosen = menu.exec(view_->viewport()->mapToGlobal(at));
        if (!chosen) return;
        if (chosen == undo) UndoChange();
        if (chosen == redo) RedoChange();
        if (chosen == check) ShowProblems();
        if (chosen == backups) ShowBackups();
        if (chosen == pull) PullFromDatabaseClick();
        if (chosen == push) PushToDatabaseClick();
        if (chosen == database) Guard(this, [&] { ShowDatabaseDialog(this); });
    });

    // A pick is the user's selection by mouse or keyboard, also a click on
    // the line already selected.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selecting_) UserSelected();
    });
    connect(view_, &QListView::clicked, this, [this] {
        if (!selecting_) UserSelected();
    });
    // A save that finds the file changed by another program since asks
    // about each line both changed.
    list_.SetConflictResolver([this](const TLineConflict& conflict) {
        switch (AskKeepMineOrFile(this, FromBytes(ConflictQuestionText(conflict)))) {
        case PromptAnswer::Yes: return ConflictChoice::KeepMine;
        case PromptAnswer::No: return ConflictChoice::KeepFile;
        default: return ConflictChoice::Cancel;
        }
    });
    // The list's changes made by the workspace's operations show at once;
    // an added line keeps the view's place.
    TListWatch watch;
    watch.BeforeAppend = [this] {
        if (!model_->Filtered()) model_->BeginAppend();
    };
    watch.AfterAppend = [this] {
        if (model_->Filtered()) {
            AfterListChanged();
            return;
        }
        model_->EndAppend();
        model_->MeasureWidth(view_->fontMetrics());
        LayOutNow();
    };
    watch.Changed = [this] { Refresh(); };
    workspace_.SetListWatch(list_.Kind(), std::move(watch));
    connect(insertButton_, &QPushButton::clicked, this, [this] { InsertPicked(); });
    connect(overwriteButton_, &QPushButton::clicked, this, [this] { Overwrite(); });
}

ListWindow::~ListWindow() {
    workspace_.SetListWatch(list_.Kind(), {});
    list_.SetConflictResolver({});
}

bool ListWindow::Open() {
    const bool opened = Guard(this, [&] {
        ItemListModel::ResetScope reset(*model_);
        list_.OpenList(workspace_.Config.DbFolder);
        if (model_->Filtered()) model_->SetRows(FoundRows());
        model_->MeasureWidth(view_->fontMetrics());
    });
    if (!opened) {
        // The lines are as they were; show them as they were.
        LayOutNow();
        ShowSelection();
        return false;
    }
    if (model_->Filtered()) ShowFindCount();
    ShowSelection();
    ShowCaption();
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    return true;
}

void ListWindow::SetBorderLook(bool bordered) {
    QPalette palette = view_->palette();
    const QColor background = bordered ? QColor(Qt::white) : kNavy;
    const QColor text = bordered ? QColor(Qt::black) : QColor(Qt::white);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Text, text);
    }
    view_->setPalette(palette);
}

void ListWindow::AddLine(std::string line) { workspace_.AddLine(list_.Kind(), std::move(line)); }

void ListWindow::Refresh() {
    AfterListChanged();
    ShowSelection();
}

void ListWindow::AfterListChanged() {
    {
        ItemListModel::ResetScope reset(*model_);
        if (model_->Filtered()) model_->SetRows(FoundRows());
        model_->MeasureWidth(view_->fontMetrics());
    }
    if (model_->Filtered()) ShowFindCount();
    LayOutNow();
    ShowCaption();
    // The problems shown name lines by number: checked anew, so that a
    // double click still goes to the line a problem is about.
    if (problems_ && problems_->isVisible()) CheckIntoProblems();
}

void ListWindow::ShowCaption() { setWindowTitle(FromBytes(list_.WindowCaption())); }

void ListWindow::UndoChange() {
    Guard(this, [&] {
        if (!list_.CanUndo()) return;
        list_.Undo();
        Refresh();
    });
}

void ListWindow::RedoChange() {
    Guard(this, [&] {
        if (!list_.CanRedo()) return;
        list_.Redo();
        Refresh();
    });
}

void ListWindow::CheckIntoProblems() {
    const std::string caption(ListInstance(list_.Kind()).Caption);
    problems_->SetReport(FromBytes(caption), CheckItemLines(caption, list_.Lines().Views()));
}

std::vector<std::size_t> ListWindow::FoundRows() const {
    return FilterLines(list_.Lines().Views(), ToBytes(findEdit_->text()));
}

void ListWindow::ShowFindCount() {
    findCount_->setText(QStringLiteral("%1 von %2").arg(model_->rowCount()).arg(list_.Lines().size()));
    PlaceChildren(); // the count's width follows the list's size
}

void ListWindow::ApplyFind() {
    if (!findEdit_->isVisible()) return;
    {
        ItemListModel::ResetScope reset(*model_);
        model_->SetRows(FoundRows());
    }
    ShowFindCount();
    LayOutNow();
    ShowSelection();
}

void ListWindow::ShowFind() {
    if (!findEdit_->isVisible()) {
        // The clear button asks the icon theme for its icon, which costs
        // milliseconds, so it is made when the field is first wanted, not
        // with each of the three windows at start.
        findEdit_->setClearButtonEnabled(true);
        findEdit_->show();
        findCount_->show();
        findHeight_ = findEdit_->sizeHint().height();
        resize(width(), height() + findHeight_);
        PlaceChildren();
        ApplyFind();
    }
    findEdit_->setFocus();
    findEdit_->selectAll();
}

void ListWindow::CloseFind() {
    if (!findEdit_->isVisible()) return;
    const int findHeight = findHeight_;
    findHeight_ = 0;
    findEdit_->hide();
    findCount_->hide();
    {
        ItemListModel::ResetScope reset(*model_);
        model_->SetRows(std::nullopt);
    }
    resize(width(), height() - findHeight);
    PlaceChildren();
    LayOutNow();
    ShowSelection(); // the selection is kept
    view_->setFocus();
}

void ListWindow::SelectLine(std::size_t position) {
    list_.Select(position);
    if (!model_->RowOf(position)) CloseFind();
    ShowSelection();
}

void ListWindow::ShowProblems() {
    Guard(this, [&] {
        if (!problems_) {
            problems_ = new ProblemsWindow(this);
            connect(problems_, &ProblemsWindow::LineActivated, this, [this](std::size_t line) {
                // The user's way to a line to read and mend it: picked as a click picks it.
                if (line > 0) {
                    SelectLine(line - 1);
                    workspace_.PickLine(list_.Kind(), line - 1);
                }
                raise();
                activateWindow();
            });
        }
        CheckIntoProblems();
        problems_->ShowInFront();
    });
}

void ListWindow::PullFromDatabaseClick() {
    Guard(this, [&] {
        // Asked before the connection: Nein leaves the list as it is.
        if (const auto question = workspace_.PullQuestion(list_.Kind());
            question && PromptAsker(this)(*question) != TAnswer::Yes)
            return;
        PullFromDatabase(this, [this](std::vector<std::string> lines) {
            workspace_.TakeTableRows(list_.Kind(), std::move(lines));
        });
    });
}

void ListWindow::PushToDatabaseClick() {
    Guard(this, [&] {
        PushToDatabase(this, workspace_.LinesToPush(list_.Kind()), [this](const TPushOutcome& pushed) {
            if (pushed.Written > 0) ShowInformation(this, FromBytes(PushDoneText(pushed)));
        });
    });
}

void ListWindow::ShowBackups() {
    Guard(this, [&] {
        const std::vector<TBackup> backups = list_.Backups(workspace_.Config.DbFolder);
        QDialog dialog(this, ModalDialogFlags(true));
        dialog.setObjectName(QStringLiteral("BackupsDialog"));
        dialog.setWindowTitle(QStringLiteral("Sicherungen: %1").arg(FromBytes(ListInstance(list_.Kind()).Caption)));
        auto* tree = new QTreeWidget(&dialog);
        tree->setObjectName(QStringLiteral("BackupList"));
        tree->setRootIsDecorated(false);
        tree->setHeaderLabels({QStringLiteral("Zeit"), QStringLiteral("Gr\u00F6\u00DFe")});
        const QLocale german(QLocale::German, QLocale::Germany);
        for (const TBackup& backup : backups) {
            auto* row = new QTreeWidgetItem(tree);
            row->setText(0, FromBytes(BackupTimeText(backup)));
            row->setText(1, QStringLiteral("%1 Bytes").arg(german.toString(static_cast<qulonglong>(backup.Size))));
            row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        auto* restore = new QPushButton(QStringLiteral("Wiederherstellen"), &dialog);
        restore->setObjectName(QStringLiteral("RestoreButton"));
        restore->setEnabled(false);
        auto* close = new QPushButton(QStringLiteral("Schlie\u00DFen"), &dialog);
        close->setObjectName(QStringLiteral("CloseButton"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(restore);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(&dialog);
        if (backups.empty()) {
            auto* none = new QLabel(QStringLiteral("Keine Sicherungen in \"%1\".").arg(FromBytes(kBackupFolder)), &dialog);
            none->setTextFormat(Qt::PlainText);
            layout->addWidget(none);
        }
        layout->addWidget(tree);
        layout->addLayout(buttons);
        dialog.resize(360, 300);
        connect(tree, &QTreeWidget::itemSelectionChanged, &dialog,
                [tree, restore] { restore->setEnabled(!tree->selectedItems().isEmpty()); });
        connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
        connect(restore, &QPushButton::clicked, &dialog, [&] {
            const int index = tree->indexOfTopLevelItem(tree->currentItem());
            if (index < 0 || static_cast<std::size_t>(index) >= backups.size()) return;
            const TBackup& backup = backups[static_cast<std::size_t>(index)];
            if (PromptAsker(&dialog)(workspace_.RestoreQuestion(list_.Kind(), backup)) != TAnswer::Yes) return;
            const bool restored = Guard(&dialog, [&] {
                ItemListModel::ResetScope reset(*model_);
                list_.RestoreBackup(workspace_.Config.DbFolder, backup);
                if (model_->Filtered()) model_->SetRows(FoundRows());
                model_->MeasureWidth(view_->fontMetrics());
            });
            Refresh();
            if (restored) dialog.accept();
        });
        ExecDialog(dialog);
    });
}

void ListWindow::PlaceChildren() {
    // As the look's numbers have it at the opening size: the list 16 pixels
    // short of the bottom, the two buttons of 17 pixels below it, each half
    // the width; the find row, when shown, under them.
    const int findHeight = findHeight_;
    const int w = width(), h = height() - findHeight;
    const int half = (w + 1) / 2;
    view_->setGeometry(0, 0, std::max(w - listInset_, 0), std::max(h - 16, 0));
    insertButton_->setGeometry(0, h - 16, half, 17);
    overwriteButton_->setGeometry(half, h - 16, half, 17);
    if (findHeight) {
        // Room for the widest count of this list ("6753 von 6753"), so the
        // field does not shift as the count changes while typing.
        const QFontMetrics metrics(findCount_->font());
        const QString widest = QStringLiteral("%1 von %1").arg(list_.Lines().size());
        const int text = std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(findCount_->text()));
        const QMargins margins = findCount_->contentsMargins();
        const int countWidth = std::min(text + margins.left() + margins.right() + 2 * findCount_->margin() + 6, w);
        findEdit_->setGeometry(0, h + 1, std::max(w - countWidth, 0), findHeight - 1);
        findCount_->setGeometry(w - countWidth + 4, h + 1, countWidth - 4, findHeight - 1);
    }
}

void ListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceChildren();
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == findEdit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CloseFind();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ListWindow::LayOutNow() {
    if (!view_->isVisible()) return; // laid out when it is shown
    view_->setLayoutMode(QListView::SinglePass);
    view_->doItemsLayout();
    view_->setLayoutMode(QListView::Batched);
}

void ListWindow::ShowSelection() {
    selecting_ = true;
    const auto selected = list_.Selected();
    const std::optional<int> row = selected ? model_->RowOf(*selected) : std::nullopt;
    if (row) {
        const QModelIndex index = model_->index(*row);
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(index);
    } else {
        view_->selectionModel()->clearSelection();
    }
    selecting_ = false;
}

void ListWindow::UserSelected() {
    Guard(this, [&] {
        const QModelIndexList rows = view_->selectionModel()->selectedRows();
        if (rows.isEmpty()) {
            list_.Select(std::nullopt);
            return;
        }
        workspace_.PickLine(list_.Kind(), model_->PositionOf(rows.front().row()));
    });
}

void ListWindow::InsertPicked() {
    Guard(this, [&] { workspace_.ReadPickedLine(); });
}

void ListWindow::Overwrite() {
    // "überschreiben" saves; the workspace's watch shows the list anew, also
    // when the save fails halfway.
    Guard(this, [&] {
        const auto selected = list_.Selected();
        const bool hidden = selected && model_->Filtered() && !model_->RowOf(*selected);
        workspace_.Overwrite(list_.Kind(), hidden, PromptAsker(this));
    });
}

void ListWindow::closeEvent(QCloseEvent* event) {
    bool closed = true;
    const bool done = Guard(this, [&] {
        closed = workspace_.CloseList(list_.Kind(), PromptAsker(this));
        ShowCaption();
    });
    if (done && closed)
        event->accept();
    else
        event->ignore(); // the save failed, was refused or cancelled: the window stays open with its lines
}

} // namespace veltrik::ui
