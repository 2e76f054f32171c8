#include "lists/ListWindow.h"

namespace veltrik::ui {

ListWindow::ListWindow(ListKind kind, ListWindowContext context, QWidget* parent)
    : QWidget(parent), list_(kind), context_(std::move(context)) {}

bool ListWindow::Open() { return false; }
void ListWindow::SetBorderLook(bool) {}

} // namespace veltrik::ui
