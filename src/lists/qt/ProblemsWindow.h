#pragma once
// "Prüfen…" of a list window: the problems the check found in its lines,
// sortable by line, kind and message; a double click selects the line in
// the list window.
#include "lists/ItemCheck.h"

#include <QWidget>

#include <cstddef>
#include <vector>

class QTreeWidget;

namespace veltrik::ui {

class ProblemsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProblemsWindow(QWidget* parent = nullptr);

    // The problems of the list captioned `caption`, in the window as it
    // stands (shown or not, in front or not).
    void SetReport(const QString& caption, const TCheckReport& report);
    // Shows the window in front.
    void ShowInFront();

signals:
    // A problem's line (from 1) was double-clicked.
    void LineActivated(std::size_t line);

private:
    QTreeWidget* tree_ = nullptr;
};

} // namespace veltrik::ui
