/*
 * Offers one folder of the file system for the db or data field of Settings. The constructor fills
 * a tree from a read-only model and opens it near the home folder, and each showing centres the
 * dialog. OK reads the tree's selection through SelectedPath and gives it to Settings::PickFolder,
 * which changes the field in memory and leaves conf.ini alone. Close events and Escape are
 * swallowed, so the user leaves by OK, with or without a selection.
 */
#include "settings/FolderPicker.h"

#include "common/qt/ErrorGuard.h"
#include "common/qt/QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

namespace veltrik::ui {

FolderPicker::FolderPicker(FolderKind kind, veltrik::Settings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), kind_(kind), settings_(settings) {
    setObjectName(kind == FolderKind::Db ? QStringLiteral("TAboutBox") : QStringLiteral("TAboutBox1"));
    setWindowTitle(kind == FolderKind::Db ? QStringLiteral("Pfad zum DB Ordner") : QStringLiteral("Pfad zum Data Ordner"));
    setFixedSize(298, 213);
    setAutoFillBackground(true);

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    model_->setRootPath(QDir::rootPath());

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("ShellTreeView1"));
    tree_->setModel(model_);
    // Column 0 holds the name and stays; the columns exist only once the model is set.
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setRootIndex(model_->index(QDir::rootPath()));
    tree_->setGeometry(8, 8, 282, 165);
    // Open the tree at the user's home folder without selecting it.
    const QModelIndex home = model_->index(QDir::homePath());
    if (home.isValid()) {
        // Starts at the parent, so the home folder stays closed itself: for /home/u, /home and
        // then / are expanded.
        for (QModelIndex up = home.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
        tree_->scrollTo(home);
    }

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->setDefault(true);
    ok_->setGeometry(111, 180, 75, 25);
    connect(ok_, &QPushButton::clicked, this, [this] { OKButtonClick(); });

    SetBorderLook(false);
}

QString FolderPicker::SelectedPath() const {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return {};
    return QDir::toNativeSeparators(model_->filePath(selected.front()));
}

bool FolderPicker::SelectPath(const QString& path) {
    const QModelIndex index = model_->index(path);
    if (!index.isValid()) return false;
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
    return true;
}

void FolderPicker::SetBorderLook(bool bordered) {
    QPalette p = palette();
    p.setColor(QPalette::Window, bordered ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white));
    setPalette(p);
}

void FolderPicker::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A free area of 1920 x 1080 at 0,0 has its centre at 959,539; less 149,106 the dialog goes to
    // 810,433.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void FolderPicker::closeEvent(QCloseEvent* event) {
    // No close box: a window manager that still offers one cannot close
    // the dialog; only OK does (its own close is not a close event).
    event->ignore();
}

void FolderPicker::keyPressEvent(QKeyEvent* event) {
    // No close box and no cancel: Escape does not close the picker.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Enter still reaches QDialog, which clicks the default button, OK.
    QDialog::keyPressEvent(event);
}

void FolderPicker::OKButtonClick() {
    // With nothing selected the path is empty and PickFolder keeps the old folder.
    Guard(this, [&] { settings_.PickFolder(kind_, ToBytes(SelectedPath())); });
    accept();
}

} // namespace veltrik::ui
