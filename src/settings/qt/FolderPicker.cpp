/*
 * Lets the user choose the db or data folder in a tree opened at the folder in force. The
 * constructor makes the widgets alone; EnsureModel adds the model and the places on first need, so
 * ShowFolder and SelectPath call it before they use either. Opening and the places box both go
 * through ShowFolder, which remembers its folder in shown_. While following_ holds, folders read
 * later make FollowShownFolder scroll back to it, until a key, click or wheel turn in the tree
 * ends that. OK gives the selection, not the folder merely shown, to Settings::PickFolder.
 */
#include "settings/qt/FolderPicker.h"

#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

namespace veltrik::ui {

FolderPicker::FolderPicker(FolderKind kind, veltrik::Settings& settings, QWidget* parent)
    : OkOnlyDialog(parent), kind_(kind), settings_(settings) {
    setObjectName(kind == FolderKind::Db ? QStringLiteral("TAboutBox") : QStringLiteral("TAboutBox1"));
    setWindowTitle(kind == FolderKind::Db ? QStringLiteral("Pfad zum DB Ordner")
                                          : QStringLiteral("Pfad zum Data Ordner"));
    setFixedSize(298, 213);

    // The desktop's usual places above the tree; one picked is selected there.
    places_ = new QComboBox(this);
    places_->setObjectName(QStringLiteral("Places"));
    places_->setGeometry(8, 8, 282, 24);
    places_->setPlaceholderText(QStringLiteral("Orte"));
    // The signal comes from a choice by the user, not from setCurrentIndex in code, so resetting
    // the box in EnsureModel opens no folder.
    connect(places_, &QComboBox::activated, this,
            [this](int index) { Guard(this, [&] { ShowFolder(places_->itemData(index).toString()); }); });

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->header()->hide();
    tree_->setGeometry(8, 36, 282, 137);
    // Keys go to the tree, clicks and wheel turns to its viewport or scroll bar, so each of the
    // three needs the filter.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    tree_->verticalScrollBar()->installEventFilter(this);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->setDefault(true);
    ok_->setGeometry(111, 180, 75, 25);
    connect(ok_, &QPushButton::clicked, this, [this] { OnOkClicked(); }); // "OKButtonClick"
}

void FolderPicker::EnsureModel() {
    // Later calls end here, which also keeps the places from being added twice.
    if (model_) return;
    model_ = new QFileSystemModel(this);
    model_->setIconProvider(&icons_);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    model_->setRootPath(QDir::rootPath());
    // The tree has no selection model before this call; ShowFolder relies on it.
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    // The folders around the one shown are read in the background and sorted
    // later; each batch may push it down, so it is scrolled into view again
    // until the user works in the tree.
    connect(model_, &QFileSystemModel::rowsInserted, this, [this] { FollowShownFolder(); });
    connect(model_, &QFileSystemModel::layoutChanged, this, [this] { FollowShownFolder(); });
    for (const TPlace& place : UsualPlaces())
        places_->addItem(icons_.icon(QFileInfo(place.Path)), place.Name, place.Path);
    // No place is current, so the box shows its placeholder.
    places_->setCurrentIndex(-1);
}

// The model goes before the icon provider that it (and its reading thread)
// uses.
FolderPicker::~FolderPicker() {
    // Left to the QObject parent, the model would be deleted after the member icons_. The tree
    // lives longer than the model and lets go of it first. Without any opening model_ is null and
    // the delete does nothing.
    tree_->setModel(nullptr);
    delete model_;
}

std::vector<FolderPicker::TPlace> FolderPicker::UsualPlaces() {
    // The home folder first, then the desktop's own folders that exist and
    // differ from it, then the top of the file system.
    std::vector<TPlace> places;
    const auto add = [&places](const QString& path, const QString& name) {
        // Cleaning makes equal folders compare equal: "/home/u/" becomes "/home/u" and is dropped
        // if the home folder is already listed.
        const QString clean = QDir::cleanPath(path);
        if (clean.isEmpty() || !QFileInfo(clean).isDir()) return;
        for (const TPlace& known : places)
            if (known.Path == clean) return;
        places.push_back({clean, name});
    };
    add(QDir::homePath(), QStringLiteral("Persönlicher Ordner"));
    const std::pair<QStandardPaths::StandardLocation, const char*> kinds[] = {
        {QStandardPaths::DesktopLocation, "Schreibtisch"}, {QStandardPaths::DocumentsLocation, "Dokumente"},
        {QStandardPaths::DownloadLocation, "Downloads"},   {QStandardPaths::PicturesLocation, "Bilder"},
        {QStandardPaths::MusicLocation, "Musik"},          {QStandardPaths::MoviesLocation, "Videos"}};
    for (const auto& [kind, name] : kinds) add(QStandardPaths::writableLocation(kind), QString::fromUtf8(name));
    for (const QFileInfo& drive : QDir::drives())
        add(drive.absoluteFilePath(), QDir::toNativeSeparators(drive.absoluteFilePath()));
    return places;
}

QString FolderPicker::SelectedPath() const {
    // Before the first opening there is no selection model to ask.
    if (!model_) return {};
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    return QDir::toNativeSeparators(model_->filePath(selected.front()));
}

bool FolderPicker::SelectPath(const QString& path) {
    EnsureModel();
    const QModelIndex index = model_->index(path);
    if (!index.isValid()) return false;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    return true;
}

void FolderPicker::ShowFolder(const QString& folder) {
    EnsureModel();
    // Drops the current row as well as the selection; with shown_ reset too, an early return below
    // leaves no folder of an earlier opening behind.
    tree_->selectionModel()->clear();
    shown_ = QPersistentModelIndex();
    // The folder of the field, else the nearest folder above it that exists
    // (shown, not selected: OK then keeps the field), else the home folder.
    QString path = folder.trimmed().isEmpty()
                       ? QString()
                       : QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(folder)).absoluteFilePath());
    // Stays true only if the folder asked for is itself found.
    bool select = !path.isEmpty();
    QModelIndex index;
    // With only /data present, "/data/db/old" fails twice and stops at /data, unselected. A file's
    // path moves up to its folder in the same way. The top is its own parent, so there the path is
    // emptied to end the loop.
    while (!path.isEmpty()) {
        if (QFileInfo(path).isDir()) index = model_->index(path);
        if (index.isValid()) break;
        select = false;
        const QString up = QFileInfo(path).path();
        path = up == path ? QString() : up;
    }
    // Reached with an empty text or when no folder above was found. "/gone/db" ends at "/"
    // instead, which is a valid index, so the home folder is not used.
    if (!index.isValid()) {
        select = false;
        index = model_->index(QDir::homePath());
    }
    // The root of the tree is no row of it.
    if (!index.isValid() || index == tree_->rootIndex()) return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
    // The view's setCurrentIndex also selects the row. NoUpdate moves only the current row, so
    // SelectedPath stays empty.
    if (select)
        tree_->setCurrentIndex(index);
    else
        tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // A persistent index keeps pointing at the folder while later batches insert and sort rows
    // around it.
    shown_ = index;
    following_ = true;
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void FolderPicker::FollowShownFolder() {
    // One pending scroll serves a whole burst of signals; a hidden picker needs none, as
    // ShowFolder scrolls by itself.
    if (!following_ || scrollPending_ || !isVisible()) return;
    scrollPending_ = true;
    // Waits for the event loop, so the model has finished the change that raised the signal. The
    // user may have clicked or the folder may have gone meanwhile, hence the second test inside.
    QTimer::singleShot(0, this, [this] {
        scrollPending_ = false;
        if (following_ && shown_.isValid()) tree_->scrollTo(shown_, QAbstractItemView::PositionAtCenter);
    });
}

bool FolderPicker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    // The event is only noted and still goes on to the tree.
    case QEvent::KeyPress: following_ = false; break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

QString FolderPicker::ShownPath() const { return model_ && shown_.isValid() ? model_->filePath(shown_) : QString(); }

void FolderPicker::Opening() {
    // Reads the field anew, so a selection left from an earlier opening does not carry over.
    ShowFolder(FromFolderText(kind_ == FolderKind::Db ? settings_.DbFolder : settings_.DataFolder));
}

void FolderPicker::OnOkClicked() {
    // An empty path, as when a folder is only shown, leaves the field unchanged.
    Guard(this, [&] { settings_.PickFolder(kind_, ToFolderText(SelectedPath())); });
    accept();
}

} // namespace veltrik::ui
