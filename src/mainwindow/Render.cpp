// veltrik-render FOLDER: draws every window and page of the main program into
// PNG files, offscreen, so the look can be checked by eye.
#include "common/qt/Prompt.h"
#include "lists/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "scripts/AmountDialog.h"
#include "settings/FolderPicker.h"
#include "settings/InfoDialog.h"
#include "settings/SettingsDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Answers every question without showing anything.
class SilentPrompt final : public veltrik::ui::IPrompt {
public:
    veltrik::ui::PromptAnswer Message(QWidget*, veltrik::ui::PromptKind, const QString& text,
                                      veltrik::ui::PromptButtons) override {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return veltrik::ui::PromptAnswer::No;
    }
    int Exec(QDialog&) override { return QDialog::Rejected; }
};

int g_failures = 0;

bool Save(QWidget* widget, const QString& folder, const QString& name) {
    if (!widget) {
        std::printf("MISSING %s\n", name.toUtf8().constData());
        ++g_failures;
        return false;
    }
    const bool wasVisible = widget->isVisible();
    if (!wasVisible) widget->show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    if (!ok) ++g_failures;
    if (!wasVisible) widget->hide();
    return ok;
}

void SaveTabs(QTabWidget* tabs, const QString& folder, const QString& prefix, QWidget* whole) {
    if (!tabs) return;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QString name = tabs->tabText(i);
        name.remove(QLatin1Char('&'));
        Save(whole, folder, prefix + QStringLiteral("-") + QString::number(i + 1) + QStringLiteral("-") + name);
        // Notebooks inside the page (the script page's own).
        for (auto* inner : tabs->widget(i)->findChildren<QTabWidget*>())
            for (int j = 0; j < inner->count(); ++j) {
                inner->setCurrentIndex(j);
                Save(whole, folder,
                     prefix + QStringLiteral("-") + QString::number(i + 1) + QStringLiteral("-") + name +
                         QStringLiteral("-") + inner->tabText(j).remove(QLatin1Char('&')));
            }
    }
    tabs->setCurrentIndex(0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: veltrik-render FOLDER\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);

    // Run in an empty folder of its own, so no conf.ini of the user is touched.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    SilentPrompt prompt;
    veltrik::ui::SetPrompt(&prompt);

    veltrik::ui::Session session;
    veltrik::ui::AppWindows w;
    veltrik::ui::CreateWindows(session, w);
    if (!w.Main) return 1;

    auto* tabs = w.Main->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook1"));
    w.Main->show();
    SaveTabs(tabs, folder, QStringLiteral("TForm1"), w.Main.get());
    Save(w.DbPicker.get(), folder, QStringLiteral("TAboutBox"));
    Save(w.DataPicker.get(), folder, QStringLiteral("TAboutBox1"));
    Save(w.Info.get(), folder, QStringLiteral("TAboutBox2"));
    Save(w.ItemDb.get(), folder, QStringLiteral("TForm4"));
    Save(w.SettingsBox.get(), folder, QStringLiteral("TAboutBox3"));
    Save(w.ItemDb2.get(), folder, QStringLiteral("TForm8"));
    Save(w.Created.get(), folder, QStringLiteral("TForm7"));
    Save(w.Amount.get(), folder, QStringLiteral("TAboutBox4"));

    // The bordered look of the main window and the recoloured dialogs.
    w.Main->SetBorderBox(true);
    SaveTabs(tabs, folder, QStringLiteral("TForm1-bordered"), w.Main.get());
    Save(w.SettingsBox.get(), folder, QStringLiteral("TAboutBox3-bordered"));
    Save(w.ItemDb.get(), folder, QStringLiteral("TForm4-bordered"));
    w.Main->SetBorderBox(false);
    Save(w.Main.get(), folder, QStringLiteral("TForm1-borderless-again"));

    veltrik::ui::SetPrompt(nullptr);
    return g_failures == 0 ? 0 : 1;
}
