#include "lists/ListWindow.h"

#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "lists/LineReader.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QPalette>
#include <QPushButton>

namespace veltrik::ui {

// ---------------------------------------------------------------- model

ItemListModel::ItemListModel(const ItemList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Lines().size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0) return {};
    const auto& lines = list_.Lines();
    const auto row = static_cast<std::size_t>(index.row());
    if (index.row() < 0 || row >= lines.size()) return {};
    return FromBytes(lines[row]);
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

ListWindow::ListWindow(ListKind kind, ListWindowContext context, QWidget* parent)
    : QWidget(parent), list_(kind), context_(std::move(context)) {
    const TWindowLook look = LookOf(kind);
    setObjectName(QString::fromLatin1(look.ObjectName));
    setWindowTitle(FromBytes(ListInstance(kind).Caption));
    // A modeless top-level window of fixed size with close and minimise boxes.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(look.Client);
    move(look.Position);
    // Closing a list window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    model_ = new ItemListModel(list_, this);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("ListBox1"));
    view_->setGeometry(0, 0, 337, 217);
    view_->setUniformItemSizes(true);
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
    overwriteButton_->setGeometry(169, 217, 169, 17);

    // A pick is the user's selection by mouse or keyboard, also a click on
    // the line already selected.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!selecting_) UserSelected();
    });
    connect(view_, &QListView::clicked, this, [this] {
        if (!selecting_) UserSelected();
    });
    connect(insertButton_, &QPushButton::clicked, this, [this] { InsertPicked(); });
    connect(overwriteButton_, &QPushButton::clicked, this, [this] { Overwrite(); });
}

bool ListWindow::Open() {
    const bool opened = Guard(this, [&] {
        ItemListModel::ResetScope reset(*model_);
        list_.OpenList(context_.Config.DbFolder);
    });
    if (!opened) {
        // The lines are as they were; show them as they were.
        LayOutNow();
        ShowSelection();
        return false;
    }
    ShowSelection();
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

void ListWindow::AddLine(std::string line) {
    model_->BeginAppend();
    list_.AddLine(std::move(line));
    model_->EndAppend();
    LayOutNow();
}

void ListWindow::Refresh() {
    { ItemListModel::ResetScope reset(*model_); }
    LayOutNow();
    ShowSelection();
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
    if (selected && *selected < list_.Lines().size()) {
        const QModelIndex index = model_->index(static_cast<int>(*selected));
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
        list_.Select(static_cast<std::size_t>(rows.front().row()));
        list_.PickLine(context_.PickBuffer);
    });
}

void ListWindow::InsertPicked() {
    Guard(this, [&] {
        if (context_.FormToItem) context_.FormToItem();
        ReadItemLine(context_.Item, context_.PickBuffer, context_.CodeScratch);
        if (context_.ItemRead) context_.ItemRead();
    });
}

void ListWindow::Overwrite() {
    Guard(this, [&] {
        // The view follows the list also when the save fails halfway: the
        // model's reset ends first, then the selection is shown again.
        struct Reshow {
            ListWindow& window;
            ~Reshow() {
                window.LayOutNow();
                window.ShowSelection();
            }
        } reshow{*this};
        if (context_.FormToItem) context_.FormToItem();
        ItemListModel::ResetScope reset(*model_);
        list_.OverwriteSelected(context_.Item, context_.State, context_.Texts, context_.Config.DbFolder);
    });
    // The texts may be new even when the save failed.
    if (context_.TextsGenerated) Guard(this, context_.TextsGenerated);
}

void ListWindow::closeEvent(QCloseEvent* event) {
    const bool closed = Guard(this, [&] {
        const bool save = AskYesNo(this, FromBytes(kSaveListQuestion));
        list_.CloseList(save, context_.Config.DbFolder);
    });
    if (closed)
        event->accept();
    else
        event->ignore(); // the save failed: the window stays open with its lines
}

} // namespace veltrik::ui
