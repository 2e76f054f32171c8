#pragma once
// A window as drawn, saved as PNG into the folder VELTRIK_LOOK_DIR names
// (nothing without it), so a test's views can be looked at by eye; the file
// name carries the scale in force.
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace veltrik::test {

inline void SaveForTheEye(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VELTRIK_LOOK_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QPixmap drawn = window->grab();
    drawn.save(QDir(folder).filePath(QStringLiteral("%1@%2.png").arg(name).arg(drawn.devicePixelRatio())));
}

} // namespace veltrik::test
