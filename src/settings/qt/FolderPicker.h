#pragma once
// TAboutBox "Pfad zum DB Ordner" and TAboutBox1 "Pfad zum Data Ordner": a
// tree of the file system's folders and OK.
#include "settings/Settings.h"
#include "settings/qt/OkOnlyDialog.h"

#include <QFileIconProvider>
#include <QPersistentModelIndex>

#include <vector>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace veltrik::ui {

class FolderPicker : public OkOnlyDialog {
    Q_OBJECT
public:
    FolderPicker(FolderKind kind, veltrik::Settings& settings, QWidget* parent = nullptr);
    ~FolderPicker() override;

    FolderKind Kind() const { return kind_; }
    // Full path of the selected folder; empty when none is selected.
    QString SelectedPath() const;
    // Selects a folder of the tree (tests and the dialog's own use).
    bool SelectPath(const QString& path);
    // Opens the tree at a folder (a path as the settings field holds it),
    // selected and scrolled into view. A folder that does not exist shows
    // the nearest one above it and an empty text the home folder, neither
    // selected. Every showing of the picker does this for its field.
    void ShowFolder(const QString& folder);
    // The folder the tree was last opened at (empty: none).
    QString ShownPath() const;
    // A place of the desktop offered above the tree.
    struct TPlace {
        QString Path;
        QString Name;
    };
    // The home folder first, then the desktop's own folders that exist
    // (desktop, documents, downloads, pictures, music, videos), then the
    // file system's top.
    static std::vector<TPlace> UsualPlaces();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Each opening starts at the folder in force.
    void Opening() override;

private:
    void OnOkClicked();
    void FollowShownFolder();
    // The file system's model and the places, made when first needed: both
    // pickers are made at start-up, and the model starts reading folders and
    // the places load the theme's icons.
    void EnsureModel();

    FolderKind kind_;
    veltrik::Settings& settings_;
    QFileIconProvider icons_; // folder icons of the desktop's theme
    QFileSystemModel* model_ = nullptr;
    QComboBox* places_ = nullptr;
    QTreeView* tree_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPersistentModelIndex shown_; // the folder the tree was opened at
    bool following_ = false;      // shown_ is kept in view until the user works in the tree
    bool scrollPending_ = false;
};

} // namespace veltrik::ui
