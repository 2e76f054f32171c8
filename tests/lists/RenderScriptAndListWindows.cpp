/*
 * Shows the widgets one after another over a single item, grabs each into a PNG and collects the
 * paths in that order. The script page and the amount dialog share the item and script state, so
 * they are rendered first. The list windows then work on copies of one list file in a temporary
 * folder, which is the working directory while they run.
 */
#include "RenderScriptAndListWindows.h"

#include "lists/ListWindow.h"
#include "scripts/AmountDialog.h"
#include "scripts/ScriptPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <string>

using namespace veltrik;

namespace {

// Pending events are handled between show and grab, so layout and polish are done before the
// picture is taken.
QString Save(QWidget& widget, const QString& folder, const QString& name) {
    widget.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    widget.grab().save(path);
    return path;
}

} // namespace

QStringList RenderScriptAndListWindows(const QString& folder) {
    QDir().mkpath(folder);
    QStringList written;

    TItemDefinition item;
    item.Script = " bonus bStr,10; bonus bAgi,3;";
    item.EquipScript = " itemheal rand(5,5),0;";
    TScriptState script;
    HealSettings heal;
    heal.SpMode = HealMode::Percent;
    script.BonusAmount = "10";

    ui::ScriptPage page(item, script, heal);
    ui::AmountDialog dialog(item, script);
    page.SetAmountDialog(&dialog);
    page.ShowHealSettings();
    auto* notebook = page.findChild<QTabWidget*>(QStringLiteral("TabbedNotebook2"));
    written << Save(page, folder, QStringLiteral("Itemscript-bonus"));
    notebook->setCurrentIndex(1);
    written << Save(page, folder, QStringLiteral("Itemscript-Heal"));
    for (int i = 1; i <= 3; ++i) {
        // The menus are found by object name, PopupMenu1 to PopupMenu3, which also names their
        // pictures.
        auto* menu = page.findChild<QMenu*>(QStringLiteral("PopupMenu%1").arg(i));
        menu->popup(QPoint(10, 10));
        written << Save(*menu, folder, QStringLiteral("PopupMenu%1").arg(i));
        menu->hide();
    }
    written << Save(dialog, folder, QStringLiteral("TAboutBox4"));
    dialog.hide();

    // The list windows over the real item_db file when it is at hand.
    QTemporaryDir dir;
    const QString corpus = QStringLiteral(VELTRIK_CORPUS_DIR "/item_db.txt");
    const QString listFile = dir.filePath(QStringLiteral("item_db.txt"));
    // QFile::copy returns false when the source is missing; a small list of a comment and one item
    // line then takes its place.
    if (!QFile::copy(corpus, listFile)) {
        QFile file(listFile);
        if (file.open(QIODevice::WriteOnly))
            file.write("// Weapons\r\n1101,Sword,Sword,4,100,,500,25,,1,3,0x000654E2,7,2,2,1,2,1,2,{},{},{}\r\n");
    }
    QFile::copy(listFile, dir.filePath(QStringLiteral("item_db2.txt")));
    // The working directory belongs to the whole process, so it is put back before dir goes out of
    // scope and deletes its folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QFile::copy(listFile, dir.filePath(QStringLiteral("created.txt")));

    TGeneratorState state;
    TItemTexts texts;
    std::string pick, scratch;
    Settings config;
    config.DbFolder = dir.path().toStdString();
    for (ListKind kind : {ListKind::ItemDb, ListKind::ItemDb2, ListKind::Created}) {
        ui::ListWindow window(kind, ui::ListWindowContext{item, state, texts, pick, scratch, config, {}});
        window.Open();
        window.List().Select(3);
        window.Refresh();
        written << Save(window, folder, window.objectName());
        // The same window is grabbed again in its other look; the suffix keeps the first picture
        // from being overwritten.
        window.SetBorderLook(true);
        written << Save(window, folder, window.objectName() + QStringLiteral("-Border"));
        window.hide();
    }
    QDir::setCurrent(previous);
    return written;
}
