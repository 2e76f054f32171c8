#pragma once
// The main program's state for one list window, in a temporary folder that
// is both the db folder and the current directory, with the recording
// prompt answering the window's questions.
#include "lists/qt/ListWindow.h"
#include "settings/Settings.h"
#include "support/TempDir.h"
#include "support/qt/RecordingPrompt.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace veltrik::test {

struct ListWindowFixture {
    TempDir dir;
    Workspace workspace{"conf.ini"};
    TItemDefinition& item = workspace.Item;
    TGeneratorState& state = workspace.State;
    TItemTexts& texts = workspace.Texts;
    std::string& pickBuffer = workspace.PickBuffer;
    Settings& config = workspace.Config;
    RecordingPrompt prompt;
    std::unique_ptr<ui::ListWindow> window;

    ListWindowFixture() {
        dir.EnterAsCurrentDirectory();
        config.DbFolder = dir.Path();
    }
    // A derived fixture whose members the callbacks use destroys the window
    // in its own destructor.
    ~ListWindowFixture() { window.reset(); }
    ListWindowFixture(const ListWindowFixture&) = delete;
    ListWindowFixture& operator=(const ListWindowFixture&) = delete;

    // The callbacks stand for the main window: `itemRead` runs when the
    // item is new, `textsGenerated` when the texts are.
    void MakeWindow(ListKind kind, std::function<void()> itemRead, std::function<void()> textsGenerated = {}) {
        workspace.SetWatch({std::move(itemRead), std::move(textsGenerated)});
        window = std::make_unique<ui::ListWindow>(kind, workspace);
    }

    QListView* View() const { return window->findChild<QListView*>(QStringLiteral("ListBox1")); }
    void ClickRow(int row) {
        const QRect rect = View()->visualRect(View()->model()->index(row, 0));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

// "Prüfen…" chosen from a list window's context menu: the problems window's
// list (none when it did not come up).
inline QTreeWidget* CheckFromContextMenu(ui::ListWindow& window) {
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("CheckAction")) menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit window.findChild<QListView*>(QStringLiteral("ListBox1"))->customContextMenuRequested(QPoint(5, 5));
    auto* problems = window.findChild<QWidget*>(QStringLiteral("ProblemsWindow"));
    return problems ? problems->findChild<QTreeWidget*>(QStringLiteral("ProblemList")) : nullptr;
}

// The entries of a list window's context menu as it opens now (object name:
// enabled); `choose` is then chosen, or with none the menu closed.
inline std::map<QString, bool> ContextMenu(ui::ListWindow& window, const QString& choose = {}) {
    std::map<QString, bool> entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            if (a->objectName().isEmpty()) continue;
            entries[a->objectName()] = a->isEnabled();
            if (a->objectName() == choose) menu->setActiveAction(a);
        }
        QTest::keyClick(menu, choose.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    emit window.findChild<QListView*>(QStringLiteral("ListBox1"))->customContextMenuRequested(QPoint(5, 5));
    return entries;
}

} // namespace veltrik::test
