// veltrik-render [--scale N] FOLDER [LIST_FILE]: draws every window and page
// of the main program, and the updater's window, into PNG files, offscreen,
// so the look can be checked by eye: the notebook's pages with the script
// page's own tabs and its three popup menus (the page "Erstellen" showing
// the texts of a sample item), the dialogs, and the three list windows
// showing the lines of LIST_FILE (an item database file such as
// item_db.txt; without one a few lines of its own), each in both looks.
// --scale N draws at a device pixel ratio of N (as QT_SCALE_FACTOR=N does).
#include "common/Version.h"
#include "common/qt/Prompt.h"
#include "generate/ItemLine.h"
#include "lists/qt/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "scripts/qt/AmountDialog.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/InfoDialog.h"
#include "settings/qt/SettingsDialog.h"
#include "updater/qt/UpdaterWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Lines for the list windows when no file is given.
const char* const kSampleLines = "// Weapons\r\n"
                                 "1101,Sword,Sword,4,100,,500,25,,1,3,0x000654E2,7,2,2,1,2,1,2,{},{},{}\r\n"
                                 "1102,Sword_,Sword,4,100,,500,25,,1,3,0x000654E2,7,2,2,1,2,1,2,{},{},{}\r\n"
                                 "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,"
                                 "{ itemheal rand(45,65),0; },{},{}\r\n";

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

// The popup menus of the script page's bonus buttons.
void SaveMenus(QWidget* main, const QString& folder) {
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("PopupMenu%1").arg(i);
        auto* menu = main->findChild<QMenu*>(name);
        if (!menu) {
            Save(nullptr, folder, name);
            continue;
        }
        menu->popup(QPoint(10, 10));
        Save(menu, folder, name);
        menu->hide();
    }
}

// The list files of the working folder (the db folder too), all with the
// same lines.
bool WriteListFiles(const QString& work, const QByteArray& lines) {
    for (const char* name : {"item_db.txt", "item_db2.txt", "created.txt"}) {
        QFile file(QDir(work).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size()) return false;
    }
    return true;
}

// The updater's window as it looks after a run: every value shown. It is
// never asked to check (no request leaves the program).
void SaveUpdater(const QString& folder) {
    veltrik::ui::UpdaterWindow updater("http://127.0.0.1:9/");
    // The version the main program writes into "conf.ini", which the updater shows as the user's.
    const std::string version(veltrik::ProgramVersion);
    const std::pair<const char*, const char*> values[] = {{"version", version.c_str()},
                                                          {"version2", "4.1.0"},
                                                          {"update1", "Yes"},
                                                          {"speed1", "1234.56 KB/s"},
                                                          {"Label8", "1.5 MB/3 MB"}};
    for (const auto& [name, text] : values)
        if (auto* label = updater.findChild<QLabel*>(QString::fromLatin1(name)))
            label->setText(QString::fromLatin1(text));
    if (auto* bar = updater.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))) bar->setValue(50);
    if (auto* update = updater.findChild<QLabel*>(QStringLiteral("Label7"))) update->show();
    Save(&updater, folder, QStringLiteral("TfrmMain"));
}

// A sample item for the page "Erstellen".
void FillSampleItem(veltrik::Workspace& workspace) {
    veltrik::TItemDefinition& item = workspace.Item;
    item.Id = "30001";
    item.ItemName = "Red_Ribbon";
    item.DisplayName = "Red Ribbon";
    item.Price = "20";
    item.Sell = "10";
    item.Weight = "100";
    item.Defence = "3";
    item.ResourceName = "ribbon";
    item.Description = "A red ribbon, tied in a bow, that a novice wears with pride on the first day.";
    item.UnidentifiedDescription = "A ribbon.";
    item.UnidentifiedName = "Ribbon";
    try {
        veltrik::GenerateItemTexts(item, workspace.State, workspace.Texts);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "veltrik-render: sample item: %s\n", error.what());
        ++g_failures;
    }
}

void Usage() { std::fprintf(stderr, "usage: veltrik-render [--scale N] FOLDER [LIST_FILE]\n"); }

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // --scale comes first and must be in force before the application exists.
    if (argc >= 2 && std::strcmp(argv[1], "--scale") == 0) {
        char* end = nullptr;
        const double scale = argc >= 3 ? std::strtod(argv[2], &end) : 0.0;
        if (argc < 3 || end == argv[2] || *end != '\0' || !(scale >= 0.5 && scale <= 8.0)) {
            Usage();
            return 2;
        }
        qputenv("QT_SCALE_FACTOR", argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        Usage();
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    QByteArray lines = kSampleLines;
    if (argc == 3) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "veltrik-render: cannot read %s\n", argv[2]);
            return 2;
        }
        lines = file.readAll();
    }

    // Run in an empty folder of its own, so no conf.ini of the user is touched.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    if (!WriteListFiles(work.path(), lines)) {
        std::fprintf(stderr, "veltrik-render: cannot write the list files\n");
        return 1;
    }
    SilentPrompt prompt;
    veltrik::ui::SetPrompt(&prompt);

    veltrik::Workspace workspace;
    workspace.Item.Script = " bonus bStr,10; bonus bAgi,3;";
    workspace.Item.EquipScript = " itemheal rand(5,5),0;";
    workspace.Script.BonusAmount = "10";
    workspace.Heal.Sp.Mode = veltrik::HealMode::Percent;
    FillSampleItem(workspace);
    veltrik::ui::AppWindows w;
    veltrik::ui::CreateWindows(workspace, w);
    if (!w.Main) return 1;
    workspace.Config.DbFolder = work.path().toStdString();
    for (veltrik::ui::ListWindow* list : {w.ItemDb.get(), w.ItemDb2.get(), w.Created.get()}) {
        if (!list || !list->Open()) continue;
        list->List().Select(1);
        list->Refresh();
        list->hide();
    }

    auto* tabs = w.Main->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook1"));
    w.Main->show();
    SaveTabs(tabs, folder, QStringLiteral("TForm1"), w.Main.get());
    SaveMenus(w.Main.get(), folder);
    Save(w.DbPicker.get(), folder, QStringLiteral("TAboutBox"));
    Save(w.DataPicker.get(), folder, QStringLiteral("TAboutBox1"));
    Save(w.Info.get(), folder, QStringLiteral("TAboutBox2"));
    Save(w.ItemDb.get(), folder, QStringLiteral("TForm4"));
    Save(w.SettingsBox.get(), folder, QStringLiteral("TAboutBox3"));
    Save(w.ItemDb2.get(), folder, QStringLiteral("TForm8"));
    Save(w.Created.get(), folder, QStringLiteral("TForm7"));
    Save(w.Amount.get(), folder, QStringLiteral("TAboutBox4"));

    // The bordered look of the main window, the recoloured dialogs and lists.
    w.Main->SetBorderBox(true);
    SaveTabs(tabs, folder, QStringLiteral("TForm1-bordered"), w.Main.get());
    Save(w.SettingsBox.get(), folder, QStringLiteral("TAboutBox3-bordered"));
    Save(w.ItemDb.get(), folder, QStringLiteral("TForm4-bordered"));
    Save(w.ItemDb2.get(), folder, QStringLiteral("TForm8-bordered"));
    Save(w.Created.get(), folder, QStringLiteral("TForm7-bordered"));
    w.Main->SetBorderBox(false);
    Save(w.Main.get(), folder, QStringLiteral("TForm1-borderless-again"));
    SaveUpdater(folder);

    veltrik::ui::SetPrompt(nullptr);
    return g_failures == 0 ? 0 : 1;
}
