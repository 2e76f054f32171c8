// Renders the script page, the amount dialog and the list windows to PNG:
//   veltrik_render_script_lists <folder>
#include "RenderScriptAndListWindows.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render");
    QTextStream out(stdout);
    for (const QString& file : RenderScriptAndListWindows(folder)) out << file << '\n';
    return 0;
}
