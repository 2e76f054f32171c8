#pragma once
// TAboutBox "Pfad zum DB Ordner" and TAboutBox1 "Pfad zum Data Ordner": a
// tree of the file system's folders and OK.
#include "settings/Settings.h"

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace veltrik::ui {

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    FolderPicker(FolderKind kind, veltrik::Settings& settings, QWidget* parent = nullptr);

    FolderKind Kind() const { return kind_; }
    // Full path of the selected folder; empty when none is selected.
    QString SelectedPath() const;
    // Selects a folder of the tree (tests and the dialog's own use).
    bool SelectPath(const QString& path);
    // Button face (bordered look) or white background.
    void SetBorderLook(bool bordered);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OKButtonClick();

    FolderKind kind_;
    veltrik::Settings& settings_;
    QFileSystemModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace veltrik::ui
