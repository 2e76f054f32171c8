#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Kaldo's Veltrik 4.0.0"));
    w.show();
    return app.exec();
}
