#pragma once
#include <QString>

// Renders the script page (both tabs and the three popup menus), the amount
// dialog and the three list windows in both looks to PNG files in folder.
// Needs a QApplication. Returns the files written.
QStringList RenderScriptAndListWindows(const QString& folder);
