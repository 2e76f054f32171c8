#pragma once
// The dialogs of OK alone (the settings dialog and the two folder pickers):
// the close box and Escape are the dialog's cancel (reject(), which a dialog
// may refine); white, or the button face in the bordered look; centred on
// the screen at each opening, while a window restored from a minimise stays
// where it was.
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

    void showEvent(QShowEvent* event) override;
};

} // namespace veltrik::ui
