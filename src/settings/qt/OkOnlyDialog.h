#pragma once
// The dialogs that only their OK button closes (the settings dialog and the
// two folder pickers): no close box, and a window manager that still offers
// one cannot close them; Escape does nothing; white, or the button face in
// the bordered look; centred on the screen at each opening, while a window
// restored from a minimise stays where it was.
#include <QDialog>

namespace veltrik::ui {

class OkOnlyDialog : public QDialog {
    Q_OBJECT
public:
    explicit OkOnlyDialog(QWidget* parent = nullptr);

    // Button face (bordered look) or white background.
    void SetBorderLook(bool bordered);

protected:
    // Each opening (not a restore by the system), before the dialog is centred.
    virtual void Opening() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace veltrik::ui
