#pragma once
// Finding the controls of a window by their object names, the names the
// program's controls are known by ("Edit16", "CheckBox21").
#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace veltrik::test {

// The child of `parent` of that type and name, at any depth; ends the test
// program naming what is missing when there is none.
template <typename T>
T* Child(const QWidget* parent, const char* name) {
    T* child = parent ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    if (!child) qFatal("no %s in %s", name, parent ? qPrintable(parent->objectName()) : "(no window)");
    return child;
}

} // namespace veltrik::test
