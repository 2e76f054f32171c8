#pragma once
// TAboutBox2 "Info": created at start-up and never shown.
#include <QDialog>

namespace veltrik::ui {

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfoDialog(QWidget* parent = nullptr);
};

} // namespace veltrik::ui
