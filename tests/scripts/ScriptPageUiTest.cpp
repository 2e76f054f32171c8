// Page "Itemscript" and the amount dialog, driven through their widgets.
#include "scripts/qt/AmountDialog.h"
#include "common/qt/FieldColours.h"
#include "scripts/qt/ScriptPage.h"
#include "support/qt/RecordingPrompt.h"

#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QScreen>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace veltrik;
using veltrik::test::RecordingPrompt;
using veltrik::ui::BonusCommandTable;
using veltrik::ui::FromBytes;
using veltrik::ui::TBonusRow;

// The data-driven tests keep targets in QTest columns, which store values through Qt's metatype
// system; this makes the enum known to it. The macro specialises a template of Qt, so it has to
// stand outside the namespaces.
Q_DECLARE_METATYPE(veltrik::ScriptTarget)

namespace {

// Both arrays are indexed by the value of ScriptTarget: 0 is Script, 1 EquipScript, 2
// UnequipScript. SelectTarget and the data functions cast between index and enum, so a new order
// in the enum must be repeated here.
constexpr const char* kTargetRadios[3] = {"RadioButton7", "RadioButton8", "RadioButton9"};
constexpr const char* kScriptFields[3] = {"Edit10", "Edit36", "Edit37"};

// One main window's worth of script state with its page and amount dialog.
struct Fixture {
    // Members are destroyed in reverse order, so the dialog and the page go before the prompt and
    // before the item, script state and heal settings they work on. Keep the widgets declared
    // last.
    TItemDefinition item;
    TScriptState script;
    HealSettings heal;
    // Installs itself as the program's prompt when constructed and removes itself when destroyed.
    // Each Fixture therefore starts with an empty record, and two of them must not be alive at the
    // same time.
    RecordingPrompt prompt;
    std::unique_ptr<ui::ScriptPage> page;
    std::unique_ptr<ui::AmountDialog> dialog;

    // The page gets the dialog as a plain pointer and the fixture keeps the ownership. The page is
    // shown at once, as the tests click its widgets and check what is visible; the dialog stays
    // hidden until the prompt's Exec shows it.
    Fixture() {
        page = std::make_unique<ui::ScriptPage>(item, script, heal);
        dialog = std::make_unique<ui::AmountDialog>(item, script);
        page->SetAmountDialog(dialog.get());
        page->show();
    }

    // Looks in the page first and then in the dialog, which is a window of its own and no child of
    // the page; that is how "Edit1" is reached by name. The result is null when neither holds a
    // widget of this name and type.
    template <typename T>
    T* Find(const char* name) {
        T* widget = page->findChild<T*>(QString::fromLatin1(name));
        if (!widget) widget = dialog->findChild<T*>(QString::fromLatin1(name));
        return widget;
    }
    QLineEdit* Field(int target) { return Find<QLineEdit>(kScriptFields[target]); }

    // Clicks the radio button instead of setting script.Target, so that the page's own handling of
    // target, locks and colours runs.
    void SelectTarget(ScriptTarget target) {
        QTest::mouseClick(Find<QRadioButton>(kTargetRadios[static_cast<int>(target)]), Qt::LeftButton);
    }

    // The next amount dialog is answered with this amount and "OK".
    void AnswerAmount(const QString& amount) {
        // The amount is captured by value because the handler runs later, when a bonus button
        // opens the dialog. It stays in place for each further dialog until OnExec is set again.
        // The field is cleared first, since the dialog offers the amount of its last use.
        prompt.OnExec = [amount](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            edit->clear();
            QTest::keyClicks(edit, amount);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        };
    }

    // Presses the control of a bonus row: a button, or a menu item after
    // its button has popped the menu up.
    void PressBonus(const TBonusRow& row) {
        const QString control = FromBytes(row.Control);
        // Group 1 rows are buttons on the page itself, groups 2 to 4 are menu items. A row of
        // group 3, for instance, is opened by kOpeners[1], which is "Button21", and sits in
        // "PopupMenu2".
        if (row.Group == 1) {
            QTest::mouseClick(page->findChild<QPushButton*>(control), Qt::LeftButton);
            return;
        }
        static constexpr const char* kOpeners[3] = {"Button20", "Button21", "Button23"};
        QTest::mouseClick(Find<QPushButton>(kOpeners[row.Group - 2]), Qt::LeftButton);
        auto* menu = page->findChild<QMenu*>(QStringLiteral("PopupMenu%1").arg(row.Group - 1));
        // A failing QVERIFY leaves just this helper. The test is recorded as failed, but the
        // calling function goes on with its next line.
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QAction* action = menu->findChild<QAction*>(control);
        QVERIFY2(action && menu->actions().contains(action), qPrintable(control));
        // trigger() fires the action without a click into the menu, so the popup does not close by
        // itself and is hidden afterwards.
        action->trigger();
        menu->hide();
    }
};

// Key presses carrying text, also of characters outside Latin-1, as an
// input method delivers them; QTest::keyClicks cannot carry those.
void TypeText(QWidget* widget, const QString& text) {
    // Each UTF-16 unit goes out as its own press and release. The key code is 0, so the text of
    // the event alone says what is typed. The characters typed this way here fit into one unit
    // each.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// "№": Windows-1252 has no byte for it.
const QString kNumero = QStringLiteral("\u2116");

// Takes the same index as kTargetRadios and kScriptFields. Values other than 0 and 1 give
// UnequipScript.
std::string& ScriptOf(TItemDefinition& item, int target) {
    return target == 0 ? item.Script : target == 1 ? item.EquipScript : item.UnequipScript;
}

} // namespace

// Each test slot builds its own Fixture, so no test sees scripts, amounts or messages left by
// another. A slot whose name ends in _data fills the table for the slot of the same name, which
// QTest then runs once per row.
class ScriptPageUiTest : public QObject {
    Q_OBJECT

private slots:
    void pageHoldsItsGroupsAndTargets();
    void bonusPageLayout();
    void popupMenusOpenAtMousePointerWithTheirItems();
    void everyBonusControlAppendsToEveryTarget_data();
    void everyBonusControlAppendsToEveryTarget();
    void bonusesFollowEachOther();
    void amountDialogKeepsAmountAndCloseBoxAppendsNothing();
    void amountDialogLookAndEnterKey();
    void targetButtonsSetLocksAndColours();
    void clickIntoScriptFieldSetsLocksOnly();
    void typedScriptsReachTheItem();
    void healButtonsAppend_data();
    void healButtonsAppend();
    void healIncompatiblePairShowsErrorOnce();
    void healModesSetEditabilityAndColours();
    void amountsWithCharactersWindows1252LacksAreRefused();
    void healModeClickKeepsTypedAmount();
    void amountDialogKeepsARefusedAmount();
    void healButtonsReadOnlyTheAmountsTheyUse();
    void amountFieldsTakeAnyLength();
    void healCaptionsAndFieldsOverGaps();
};

void ScriptPageUiTest::pageHoldsItsGroupsAndTargets() {
    Fixture f;
    auto* group14 = f.page->findChild<QWidget*>(QStringLiteral("GroupBox14"));
    QVERIFY(group14);
    // The title is read as a Qt property, so the check needs a "title" on the widget but does not
    // tie the page to one class of group box.
    QCOMPARE(group14->property("title").toString(), QStringLiteral("Item Script (die {} weglassen) :"));
    auto* group15 = f.page->findChild<QWidget*>(QStringLiteral("GroupBox15"));
    QVERIFY(group15);
    QCOMPARE(group15->property("title").toString(), QStringLiteral("Script Buttons (f\u00FCr Anf\u00E4nger):"));
    auto* notebook = f.page->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook2"));
    QVERIFY(notebook);
    QCOMPARE(notebook->count(), 2);
    QCOMPARE(notebook->tabText(0), QStringLiteral("bonus"));
    QCOMPARE(notebook->tabText(1), QStringLiteral("Heal"));

    const char* captions[3] = {"{script}", "{OnEquip script}", "{OnUnequip script}"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = f.Find<QRadioButton>(kTargetRadios[i]);
        QVERIFY(radio);
        // Positions are relative to the parent. The button and its field must share the group box,
        // or the comparisons of x and y below would mean nothing.
        QCOMPARE(radio->parentWidget(), group14);
        QCOMPARE(radio->text(), QString::fromLatin1(captions[i]));
        QCOMPARE(radio->isChecked(), i == 0);
        QVERIFY(f.Field(i));
        QCOMPARE(f.Field(i)->parentWidget(), group14);
        // Each field sits to the right of its button, on its row.
        QVERIFY(f.Field(i)->x() >= radio->geometry().right());
        // Up to 4 pixels of difference are accepted, since a radio button and a line edit can
        // differ in height on the same row.
        QVERIFY(qAbs(f.Field(i)->y() - radio->y()) < 5);
    }
}

void ScriptPageUiTest::bonusPageLayout() {
    Fixture f;
    const char* rows[3][5] = {{"Button1", "Button3", "Button4", "Button5", "Button6"},
                              {"Button7", "Button12", "Button8", "Button9", "Button10"},
                              {"Button11", "Button20", "Button21", "Button23", nullptr}};
    // Starting at -1 lets the first row, and in lastX the first button of a row, sit at coordinate
    // 0.
    int lastRowY = -1;
    for (const auto& row : rows) {
        int lastX = -1;
        const int y = f.Find<QPushButton>(row[0])->y();
        QVERIFY(y > lastRowY);
        lastRowY = y;
        for (const char* name : row) {
            // The last row has four buttons; its fifth place is null and must be skipped before
            // the name is used.
            if (!name) continue;
            auto* button = f.Find<QPushButton>(name);
            QVERIFY2(button, name);
            QCOMPARE(button->size(), QSize(81, 25));
            QCOMPARE(button->y(), y);
            // right() is the last pixel column inside a button, so a larger x means no overlap. A
            // button 81 wide at x 10 ends at 90, and its neighbour may start at 91.
            QVERIFY(button->x() > lastX);
            lastX = button->geometry().right();
        }
    }
    for (const auto& row : BonusCommandTable) {
        // Rows of the other groups name menu items. A search for a QPushButton of that name would
        // give null, which is dereferenced in the next step.
        if (row.Group != 1) continue;
        QCOMPARE(f.page->findChild<QPushButton*>(FromBytes(row.Control))->text(), FromBytes(row.Caption));
    }
    QCOMPARE(f.Find<QPushButton>("Button20")->text(), QStringLiteral("general ATK"));
    QCOMPARE(f.Find<QPushButton>("Button21")->text(), QStringLiteral("general DEF"));
    QCOMPARE(f.Find<QPushButton>("Button23")->text(), QStringLiteral("other Stats"));
    auto* edit13 = f.Find<QLineEdit>("Edit13");
    QVERIFY(edit13);
    // isHidden() asks about the widget itself: it would be false for a field that is out of sight
    // just because its tab page is. Edit13 holds the pending prefix, as the bonus tests below
    // check.
    QVERIFY(edit13->isHidden());
    QVERIFY(edit13->text().isEmpty());
}

void ScriptPageUiTest::popupMenusOpenAtMousePointerWithTheirItems() {
    Fixture f;
    const char* openers[3] = {"Button20", "Button21", "Button23"};
    // The numbers of rows the table has for groups 2, 3 and 4. A row added to one of these groups
    // needs a new count here.
    const int counts[3] = {8, 7, 30};
    for (int group = 0; group < 3; ++group) {
        auto* menu = f.page->findChild<QMenu*>(QStringLiteral("PopupMenu%1").arg(group + 1));
        QVERIFY(menu);
        QVERIFY(!menu->isVisible());
        // The items in menu order, as the table lists them.
        QStringList names, captions, expectedNames, expectedCaptions;
        for (QAction* action : menu->actions()) {
            names << action->objectName();
            captions << action->text();
        }
        for (const auto& row : BonusCommandTable) {
            // Group 1 is taken by the buttons on the page, so loop index 0 stands for group 2 and
            // for "PopupMenu1".
            if (row.Group != group + 2) continue;
            expectedNames << FromBytes(row.Control);
            expectedCaptions << FromBytes(row.Caption);
        }
        QCOMPARE(names.size(), counts[group]);
        // Whole lists are compared, so a changed order of the items fails as well as a missing or
        // an extra one.
        QCOMPARE(names, expectedNames);
        QCOMPARE(captions, expectedCaptions);

        // The pointer is away from the button; the menu opens where it is,
        // also when the button is pressed from the keyboard.
        const QPoint pointer(120 + 20 * group, 90);
        // The spot moves by 20 pixels per group, from x 120 to 140 and 160, so a menu that kept
        // one fixed position would be noticed.
        QCursor::setPos(pointer);
        auto* button = f.Find<QPushButton>(openers[group]);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(menu->isVisible());
        // The position is read back from QCursor instead of taken from pointer, so the check also
        // holds where the platform did not move the pointer to that exact spot.
        QCOMPARE(menu->pos(), QCursor::pos());
        menu->hide();
    }
}

// Makes a row for each pair of bonus and target, with tags such as "bonusHitrate1 into Script"
// that name the failing pair in the output. Control is handed to a %s format through data(), so
// its text must end with a null character.
void ScriptPageUiTest::everyBonusControlAppendsToEveryTarget_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<ScriptTarget>("target");
    const char* targetNames[3] = {"Script", "EquipScript", "UnequipScript"};
    for (int t = 0; t < 3; ++t)
        for (int r = 0; r < static_cast<int>(BonusCommandTable.size()); ++r)
            QTest::addRow("%s into %s", BonusCommandTable[r].Control.data(), targetNames[t])
                << r << static_cast<ScriptTarget>(t);
}

void ScriptPageUiTest::everyBonusControlAppendsToEveryTarget() {
    QFETCH(int, row);
    QFETCH(ScriptTarget, target);
    Fixture f;
    f.item.Script = "a";
    f.item.EquipScript = "b";
    f.item.UnequipScript = "c";
    // The texts were set in the item without the page knowing. ShowScripts brings the fields in
    // line, so that a later SyncScripts does not write old field texts over them.
    f.page->ShowScripts();
    f.SelectTarget(target);
    f.AnswerAmount(QStringLiteral("7"));

    const TBonusRow& bonus = BonusCommandTable[row];
    f.PressBonus(bonus);

    QCOMPARE(f.prompt.Dialogs.size(), 1);
    const std::string before[3] = {"a", "b", "c"};
    const int t = static_cast<int>(target);
    for (int i = 0; i < 3; ++i) {
        // Only the chosen target grows. With the prefix " bonus bStr," and EquipScript as target,
        // the expected texts are "a", "b bonus bStr,7;" and "c". The fields must show the same as
        // the item.
        const std::string expected = i == t ? before[i] + std::string(bonus.Prefix) + "7;" : before[i];
        QCOMPARE(ScriptOf(f.item, i), expected);
        QCOMPARE(f.Field(i)->text(), FromBytes(expected));
    }
    QCOMPARE(f.Find<QLineEdit>("Edit13")->text(), FromBytes(bonus.Prefix));
    // Confirming does not use up the prefix: it stays in the state and in the hidden Edit13 until
    // another bonus replaces it.
    QCOMPARE(f.script.PendingBonusPrefix, std::string(bonus.Prefix));
}

void ScriptPageUiTest::bonusesFollowEachOther() {
    Fixture f;
    f.AnswerAmount(QStringLiteral("10"));
    QTest::mouseClick(f.Find<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(f.item.Script, std::string(" bonus bStr,10;"));
    f.AnswerAmount(QStringLiteral("3"));
    QTest::mouseClick(f.Find<QPushButton>("Button3"), Qt::LeftButton);
    QCOMPARE(f.item.Script, std::string(" bonus bStr,10; bonus bAgi,3;"));
    // Prefixes that differ from their captions go out as they are.
    f.item.Script.clear();
    f.page->ShowScripts();
    f.AnswerAmount(QStringLiteral("5"));
    // The row is found by the name of its control, so the test does not depend on the order of the
    // table. The iterator is dereferenced at once, so a row with this name must exist.
    f.PressBonus(*std::find_if(BonusCommandTable.begin(), BonusCommandTable.end(),
                               [](const TBonusRow& r) { return r.Control == "bonusHitrate1"; }));
    QCOMPARE(f.item.Script, std::string(" bonus bHiRrate,5;"));
    QCOMPARE(f.Field(0)->text(), QStringLiteral(" bonus bHiRrate,5;"));
}

void ScriptPageUiTest::amountDialogKeepsAmountAndCloseBoxAppendsNothing() {
    Fixture f;
    f.AnswerAmount(QStringLiteral("10"));
    QTest::mouseClick(f.Find<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(f.item.Script, std::string(" bonus bStr,10;"));

    // The dialog opens with the amount of its last use, selected in the
    // field, so typing replaces it; closing by the close box appends
    // nothing, but the typed text stays.
    QString shown, selected;
    // shown and selected are taken by reference, so that what was seen inside the modal dialog can
    // be compared after it has closed. There a failing QCOMPARE ends the test itself and not just
    // the handler.
    f.prompt.OnExec = [&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        shown = edit->text();
        selected = edit->selectedText();
        QTest::keyClicks(edit, QStringLiteral("5"));
        dialog.close();
    };
    QTest::mouseClick(f.Find<QPushButton>("Button4"), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("10"));
    QCOMPARE(selected, QStringLiteral("10"));
    QCOMPARE(f.item.Script, std::string(" bonus bStr,10;"));
    QCOMPARE(f.Field(0)->text(), QStringLiteral(" bonus bStr,10;"));
    // Cancelling does not take the prefix back: Edit13 already names bVit, while the script still
    // holds the bStr command alone.
    QCOMPARE(f.Find<QLineEdit>("Edit13")->text(), QStringLiteral(" bonus bVit,"));

    // Confirming unchanged repeats what the field holds.
    f.prompt.OnExec = [&shown](QDialog& dialog) {
        shown = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    };
    QTest::mouseClick(f.Find<QPushButton>("Button4"), Qt::LeftButton);
    // The typed "5" had replaced the selected "10"; without the selection the field would now hold
    // both. This time "OK" turns it into a command.
    QCOMPARE(shown, QStringLiteral("5"));
    QCOMPARE(f.item.Script, std::string(" bonus bStr,10; bonus bVit,5;"));

    // OK on an empty or blank amount closes the dialog and appends nothing
    // (the server refuses " bonus bLuk,;").
    for (const QString& amount : {QString(), QStringLiteral("  ")}) {
        f.AnswerAmount(amount);
        QTest::mouseClick(f.Find<QPushButton>("Button7"), Qt::LeftButton);
        QCOMPARE(f.item.Script, std::string(" bonus bStr,10; bonus bVit,5;"));
        QCOMPARE(f.Field(0)->text(), QStringLiteral(" bonus bStr,10; bonus bVit,5;"));
        // A blank amount is still stored just as it was typed; only the command is withheld.
        QCOMPARE(f.script.BonusAmount, amount.toStdString());
        QVERIFY(!f.dialog->isVisible());
    }
    // Five openings, the cancelled one included: one for Button1, two for Button4 and two for
    // Button7. Blank amounts raise no message box.
    QCOMPARE(f.prompt.Dialogs.size(), 5);
    QVERIFY(f.prompt.Messages.empty());
}

void ScriptPageUiTest::amountDialogLookAndEnterKey() {
    Fixture f;
    ui::AmountDialog& dialog = *f.dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("TAboutBox4"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Info"));
    QCOMPARE(dialog.size(), QSize(201, 130));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    // As modal dialogs are opened: showing it keeps these flags.
    QCOMPARE(ui::ModalWindowFlags(dialog.windowFlags()), dialog.windowFlags());
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(dialog.autoFillBackground());
    auto* label = dialog.findChild<QWidget*>(QStringLiteral("Label1"));
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("Gib an wieviel Bonus man bekommt."));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(edit && ok);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    // Label, field, button from top to bottom; "OK" first in the tab order.
    QVERIFY(label->y() < edit->y() && edit->y() < ok->y());
    QList<QWidget*> tabOrder;
    // The focus chain is a ring, so the walk ends when it is back at the dialog. Widgets that Tab
    // does not reach, such as the label, are left out of the list.
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) tabOrder << w;
    QCOMPARE(tabOrder, (QList<QWidget*>{ok, edit}));

    // The field has the focus when the dialog opens: a number typed at once
    // and Enter press "OK".
    f.script.PendingBonusPrefix = " bonus bDex,";
    QWidget* focused = nullptr;
    f.prompt.OnExec = [&focused](QDialog& shown) {
        // Keys are sent to the widget with the focus, and an inactive window has none. If the
        // window does not become active in time, focused stays null and the comparison after Ask
        // fails instead of the handler crashing.
        if (!QTest::qWaitForWindowActive(&shown)) return;
        focused = QApplication::focusWidget();
        QTest::keyClicks(focused, QStringLiteral("4"));
        // Return is pressed in the field and not on the button. The dialog hands it to its default
        // button, which is why isDefault() matters above.
        QTest::keyClick(focused, Qt::Key_Return);
    };
    // Ask runs the dialog through the recording prompt, so the handler has finished and focused is
    // set when it returns.
    QCOMPARE(dialog.Ask(), int(QDialog::Accepted));
    QCOMPARE(focused, static_cast<QWidget*>(edit));
    QVERIFY(ok->isDefault());
    QCOMPARE(f.item.Script, std::string(" bonus bDex,4;"));
    QVERIFY(!dialog.isVisible());

    // Shown, the dialog sits in the middle of the screen.
    f.prompt.OnExec = [](QDialog& shown) {
        // The window with its frame is centred in the part of the screen that taskbars and docks
        // leave free. One pixel of tolerance covers the rounding when a width or height is halved.
        const QRect screen = shown.screen()->availableGeometry();
        QVERIFY(qAbs(shown.frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(shown.frameGeometry().center().y() - screen.center().y()) <= 1);
        shown.close();
    };
    // Closing a dialog counts as rejecting it. The bDex command is not added a second time,
    // although its prefix is still pending.
    QCOMPARE(dialog.Ask(), int(QDialog::Rejected));
    QCOMPARE(f.item.Script, std::string(" bonus bDex,4;"));
}

void ScriptPageUiTest::targetButtonsSetLocksAndColours() {
    Fixture f;
    // Takes the index of the one unlocked field. Lock and colour go together: window colour for
    // the field that takes typing, menu colour for the two read-only ones.
    auto expectLocks = [&](int editable) {
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.Field(i)->isReadOnly(), i != editable);
            QCOMPARE(f.Field(i)->palette().color(QPalette::Base),
                     i == editable ? ui::WindowColour() : ui::MenuColour());
        }
    };
    // If both colours were the same, the colour checks below would pass whatever the page did.
    QVERIFY(ui::WindowColour() != ui::MenuColour());
    expectLocks(0);
    // Starts with 1 because 0 is already chosen, so the first click is a real change. The list
    // reaches UnequipScript once from EquipScript and once from Script.
    for (int t : {1, 2, 0, 2}) {
        f.SelectTarget(static_cast<ScriptTarget>(t));
        QCOMPARE(static_cast<int>(f.script.Target), t);
        for (int i = 0; i < 3; ++i) QCOMPARE(f.Find<QRadioButton>(kTargetRadios[i])->isChecked(), i == t);
        expectLocks(t);
    }
}

void ScriptPageUiTest::clickIntoScriptFieldSetsLocksOnly() {
    Fixture f;
    f.SelectTarget(ScriptTarget::EquipScript);
    // The field is read-only when it is clicked, so the page has to react to the mouse on a locked
    // field too.
    QTest::mouseClick(f.Field(0), Qt::LeftButton);
    QVERIFY(!f.Field(0)->isReadOnly());
    QVERIFY(f.Field(1)->isReadOnly());
    QVERIFY(f.Field(2)->isReadOnly());
    QCOMPARE(f.Field(0)->palette().color(QPalette::Base), ui::WindowColour());
    QCOMPARE(f.Field(1)->palette().color(QPalette::Base), ui::MenuColour());
    // The radio buttons show the target and not the locks, so the click must leave them as they
    // were.
    QVERIFY(f.Find<QRadioButton>("RadioButton8")->isChecked());
    QVERIFY(!f.Find<QRadioButton>("RadioButton7")->isChecked());
    QCOMPARE(f.script.Target, ScriptTarget::EquipScript);

    // The next bonus still goes to the read-only EquipScript.
    f.AnswerAmount(QStringLiteral("2"));
    QTest::mouseClick(f.Find<QPushButton>("Button8"), Qt::LeftButton);
    QCOMPARE(f.item.EquipScript, std::string(" bonus bMaxHP,2;"));
    QVERIFY(f.item.Script.empty());
    QCOMPARE(f.Field(1)->text(), QStringLiteral(" bonus bMaxHP,2;"));
}

void ScriptPageUiTest::typedScriptsReachTheItem() {
    Fixture f;
    QTest::keyClicks(f.Field(0), QStringLiteral("heal 10; "));
    // The letter comes as the text of a key event made by hand. Windows-1252 holds it as the
    // single byte E4, so the item must end with that byte and not with the two bytes of UTF-8.
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QStringLiteral("\u00E4"));
    // sendEvent delivers the event before it returns and does not take ownership, so an event on
    // the stack is enough.
    QApplication::sendEvent(f.Field(0), &umlaut);
    // Carried into the item when the logic is about to read it.
    QVERIFY(f.item.Script.empty());
    // SyncScripts goes from the fields to the item, ShowScripts further down from the item to the
    // fields. Calling the wrong one after a change would replace the new text with the old.
    f.page->SyncScripts();
    QCOMPARE(f.item.Script, std::string("heal 10; \xE4"));
    // A locked field takes no typing.
    QTest::keyClicks(f.Field(1), QStringLiteral("x"));
    QVERIFY(f.item.EquipScript.empty());
    // Texts set by the program show in the fields.
    f.item.UnequipScript = " bonus bStr,1;";
    f.page->ShowScripts();
    QCOMPARE(f.Field(2)->text(), QStringLiteral(" bonus bStr,1;"));
}

namespace {
// HP side then SP side: the radio button and the fields, in the order Min,
// Max, Exact, Percent.
constexpr const char* kHpRadios[3] = {"RadioButton1", "RadioButton2", "RadioButton3"};
// On both sides index 0 is Between, 1 is Exact and 2 is Percent.
constexpr const char* kSpRadios[3] = {"RadioButton4", "RadioButton5", "RadioButton6"};
// Four fields serve three modes because Between needs two: fields 0 and 1 belong to mode 0, field
// 2 to mode 1 and field 3 to mode 2.
constexpr const char* kHpEdits[4] = {"Edit14", "Edit29", "Edit30", "Edit31"};
constexpr const char* kSpEdits[4] = {"Edit32", "Edit33", "Edit34", "Edit35"};

// The old text is selected and deleted first, or the new amount would be joined to the "5" each
// field starts with. An empty text just leaves the field empty. Since this uses key events, a
// read-only field keeps its text.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
} // namespace

void ScriptPageUiTest::healButtonsAppend_data() {
    QTest::addColumn<QStringList>("steps"); // "radio" clicks, "field=text" typing
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<ScriptTarget>("target");
    // Steps run in order. "RadioButton2" clicks that button, "Edit30=100" types 100 into that
    // field, and "Edit34=" empties it. A field outside the mode chosen at the start needs its
    // radio button clicked before it can be typed into.
    struct Case {
        const char* name;
        QStringList steps;
        const char* button;
        const char* appended;
    };
    // Fields that a case does not touch keep their "5". "unchosen kind ignored" types 77 into
    // Exact, goes back to Between with Min 1 and so expects rand(1,5). The amounts go out as
    // typed, as rand(9,3) shows.
    const Case cases[] = {
        {"start HP", {}, "Button17", " itemheal rand(5,5),0;"},
        {"start SP", {}, "Button18", " itemheal 0, rand(5,5);"},
        {"start both", {}, "Button19", " itemheal rand(5,5), rand(5,5);"},
        {"exact both", {"RadioButton2", "Edit30=100", "RadioButton5", "Edit34=50"}, "Button19", " itemheal 100,50;"},
        {"percent both", {"RadioButton3", "Edit31=10", "RadioButton6", "Edit35=20"}, "Button19", " percentheal 10,20;"},
        {"between exact", {"Edit14=1", "Edit29=2", "RadioButton5", "Edit34=3"}, "Button19", " itemheal rand(1,2),3;"},
        {"exact between", {"RadioButton2", "Edit30=4", "Edit32=5", "Edit33=6"}, "Button19", " itemheal 4, rand(5,6);"},
        {"percent HP alone", {"RadioButton3", "Edit31=10"}, "Button17", " percentheal 10,0;"},
        {"exact HP alone", {"RadioButton2", "Edit30=8"}, "Button17", " itemheal 8,0;"},
        {"exact SP alone", {"RadioButton5", "Edit34=30"}, "Button18", " itemheal 0,30;"},
        {"percent SP alone", {"RadioButton6", "Edit35=15"}, "Button18", " percentheal 0,15;"},
        {"min above max", {"Edit14=9", "Edit29=3"}, "Button17", " itemheal rand(9,3),0;"},
        {"unchosen kind ignored",
         {"RadioButton2", "Edit30=77", "RadioButton1", "Edit14=1"},
         "Button17",
         " itemheal rand(1,5),0;"},
        {"empty amount", {"RadioButton5", "Edit34="}, "Button18", " itemheal 0,;"},
    };
    const char* targetNames[3] = {"Script", "EquipScript", "UnequipScript"};
    // The 14 cases run for each of the 3 targets, which makes 42 rows: heal commands have to
    // follow the target just as bonus commands do.
    for (int t = 0; t < 3; ++t)
        for (const Case& c : cases)
            QTest::addRow("%s into %s", c.name, targetNames[t])
                << c.steps << QString::fromLatin1(c.button) << QString::fromLatin1(c.appended)
                << static_cast<ScriptTarget>(t);
}

void ScriptPageUiTest::healButtonsAppend() {
    QFETCH(QStringList, steps);
    QFETCH(QString, button);
    QFETCH(QString, appended);
    QFETCH(ScriptTarget, target);
    Fixture f;
    f.item.Script = "a";
    f.item.EquipScript = "b";
    f.item.UnequipScript = "c";
    f.page->ShowScripts();
    f.SelectTarget(target);
    f.page->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook2"))->setCurrentIndex(1);
    for (const QString& step : steps) {
        const qsizetype eq = step.indexOf(QLatin1Char('='));
        // indexOf gives -1 without an equals sign, which marks a radio button to click. For
        // "Edit30=100" it gives 6, so left(6) is "Edit30" and mid(7) is "100".
        if (eq < 0) {
            QTest::mouseClick(f.page->findChild<QRadioButton*>(step), Qt::LeftButton);
            continue;
        }
        auto* edit = f.page->findChild<QLineEdit*>(step.left(eq));
        // Typing into a read-only field changes nothing, so a wrong step would otherwise show up
        // much later, as a wrong script.
        QVERIFY2(!edit->isReadOnly(), qPrintable(step));
        Type(edit, step.mid(eq + 1));
    }
    QTest::mouseClick(f.page->findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(f.prompt.Messages.empty());
    const std::string before[3] = {"a", "b", "c"};
    const int t = static_cast<int>(target);
    for (int i = 0; i < 3; ++i) {
        // The item holds bytes and the fields hold Unicode text, so the expected text is converted
        // once to bytes and, for the field, back again.
        const std::string expected = i == t ? before[i] + ui::ToBytes(appended) : before[i];
        QCOMPARE(ScriptOf(f.item, i), expected);
        QCOMPARE(f.Field(i)->text(), FromBytes(expected));
    }
}

void ScriptPageUiTest::healIncompatiblePairShowsErrorOnce() {
    // The pairs with Percent on just one side, where one half would need percentheal and the other
    // itemheal. Of the nine combinations of modes these are the four that do not go together.
    const std::pair<const char*, const char*> pairs[] = {
        {"RadioButton1", "RadioButton6"},
        {"RadioButton2", "RadioButton6"},
        {"RadioButton3", "RadioButton4"},
        {"RadioButton3", "RadioButton5"},
    };
    for (const auto& [hp, sp] : pairs) {
        // A new Fixture for each pair, so that the single message counted below belongs to this
        // pair alone.
        Fixture f;
        f.item.Script = "x";
        f.page->ShowScripts();
        QTest::mouseClick(f.Find<QRadioButton>(hp), Qt::LeftButton);
        QTest::mouseClick(f.Find<QRadioButton>(sp), Qt::LeftButton);
        // A copy taken before the press: the refusal must leave both modes as they were chosen.
        const HealSettings settings = f.heal;
        QTest::mouseClick(f.Find<QPushButton>("Button19"), Qt::LeftButton);
        QCOMPARE(f.prompt.Messages.size(), std::size_t(1));
        QCOMPARE(f.prompt.Messages[0].Kind, ui::PromptKind::Error);
        QCOMPARE(f.prompt.Messages[0].Buttons, ui::PromptButtons::Ok);
        // The message is compared letter for letter, its spelling included, so the text in the
        // program and this one have to change together.
        QCOMPARE(f.prompt.Messages[0].Text, QStringLiteral("Inkompatieble Typen (itemheal und percentheal)."));
        QCOMPARE(f.item.Script, std::string("x"));
        QCOMPARE(f.Field(0)->text(), QStringLiteral("x"));
        QCOMPARE(f.heal.Hp.Mode, settings.Hp.Mode);
        QCOMPARE(f.heal.Sp.Mode, settings.Sp.Mode);
    }
}

void ScriptPageUiTest::healModesSetEditabilityAndColours() {
    Fixture f;
    // Locked heal fields take the Light3DColour, unlike locked script fields, which take the
    // MenuColour. The two colours must differ for the checks below to prove anything.
    QVERIFY(ui::WindowColour() != ui::Light3DColour());
    // Editable fields per choice: Between: Min, Max; Exact: Exact; Percent: Percent.
    const std::array<std::array<bool, 4>, 3> editable{{
        {true, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
    }};
    // edits points to the four fields of one side and mode picks the row of editable. In mode 1
    // only index 2, the Exact field, is unlocked and has the window colour.
    auto expect = [&](const char* const* edits, int mode) {
        for (int i = 0; i < 4; ++i) {
            auto* edit = f.Find<QLineEdit>(edits[i]);
            QCOMPARE(edit->isReadOnly(), !editable[mode][i]);
            QCOMPARE(edit->palette().color(QPalette::Base),
                     editable[mode][i] ? ui::WindowColour() : ui::Light3DColour());
        }
    };
    // At start both sides are Between, every amount "5".
    QVERIFY(f.Find<QRadioButton>("RadioButton1")->isChecked());
    QVERIFY(f.Find<QRadioButton>("RadioButton4")->isChecked());
    for (const char* name : kHpEdits) QCOMPARE(f.Find<QLineEdit>(name)->text(), QStringLiteral("5"));
    for (const char* name : kSpEdits) QCOMPARE(f.Find<QLineEdit>(name)->text(), QStringLiteral("5"));
    expect(kHpEdits, 0);
    expect(kSpEdits, 0);
    // Ends with mode 0, so the HP side is back on Between when the SP side changes; the later
    // check that HP was left alone relies on this.
    for (int mode : {1, 2, 0}) {
        QTest::mouseClick(f.Find<QRadioButton>(kHpRadios[mode]), Qt::LeftButton);
        expect(kHpEdits, mode);
        expect(kSpEdits, 0); // the other side is left alone
        // The target buttons and the mode buttons are all radio buttons. They must form separate
        // groups, or choosing a heal mode would clear the script target.
        QVERIFY(f.Find<QRadioButton>("RadioButton7")->isChecked());
    }
    QTest::mouseClick(f.Find<QRadioButton>(kSpRadios[2]), Qt::LeftButton);
    expect(kSpEdits, 2);
    expect(kHpEdits, 0);
    // The choice has to reach HealSettings too, and not just the look of the fields.
    QCOMPARE(f.heal.Sp.Mode, HealMode::Percent);
    QCOMPARE(f.heal.Hp.Mode, HealMode::Between);
}

void ScriptPageUiTest::healCaptionsAndFieldsOverGaps() {
    Fixture f;
    // The positions below are those of widgets on the Heal tab, so it is shown first: Qt may not
    // settle the geometry of widgets before they are shown.
    f.page->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook2"))->setCurrentIndex(1);
    QCOMPARE(f.Find<QWidget>("GroupBox17")->property("title").toString(), QStringLiteral("Einstellung HP"));
    QCOMPARE(f.Find<QWidget>("GroupBox18")->property("title").toString(), QStringLiteral("Einstellung SP"));
    QVERIFY(f.Find<QWidget>("GroupBox17")->x() < f.Find<QWidget>("GroupBox18")->x());
    // The run of blanks is the room for the fields that lie over the caption. Its length is part
    // of the layout, so the blanks are compared exactly.
    const QString captions[3] = {QStringLiteral("Zwischen               und "), QStringLiteral("Genau"),
                                 QStringLiteral("Genau                     %")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f.Find<QRadioButton>(kHpRadios[i])->text(), captions[i]);
        QCOMPARE(f.Find<QRadioButton>(kSpRadios[i])->text(), captions[i]);
    }
    QCOMPARE(f.Find<QPushButton>("Button17")->text(), QStringLiteral("Einf\u00FCgen"));
    QCOMPARE(f.Find<QPushButton>("Button18")->text(), QStringLiteral("Einf\u00FCgen"));
    QCOMPARE(f.Find<QPushButton>("Button19")->text(), QStringLiteral("HP und SP Healing einf\u00FCgen"));
    // Button19 spans both groups below them.
    const QRect both = f.Find<QWidget>("Button19")->geometry();
    QVERIFY(both.top() > f.Find<QWidget>("GroupBox17")->geometry().bottom());
    // These coordinates are relative to the parent, so the comparison holds as long as the button
    // and both group boxes share one.
    QVERIFY(both.left() <= f.Find<QWidget>("GroupBox17")->x());
    QVERIFY(both.right() >= f.Find<QWidget>("GroupBox18")->geometry().right());

    // Fields sit on their radio button's row, between the words of its caption.
    for (const auto* side : {&kHpRadios, &kSpRadios}) {
        // side points to one of the two radio arrays. Its address tells which of the two sets of
        // fields belongs to it.
        const char* const* edits = side == &kHpRadios ? kHpEdits : kSpEdits;
        auto* between = f.Find<QRadioButton>((*side)[0]);
        auto* minEdit = f.Find<QLineEdit>(edits[0]);
        auto* maxEdit = f.Find<QLineEdit>(edits[1]);
        // Widths are measured in the font of the radio button, so the checks follow the platform's
        // font instead of fixed pixel values.
        const QFontMetrics metrics(between->font());
        QCOMPARE(minEdit->y(), between->y());
        // "und" stays visible between the two fields.
        QVERIFY(minEdit->x() > between->x() + metrics.horizontalAdvance(QStringLiteral("Zwischen")));
        QVERIFY(minEdit->geometry().right() + metrics.horizontalAdvance(QStringLiteral("und")) < maxEdit->x());
        // The upper limit for the gap: room for "und" and two blanks plus 12 pixels. With the line
        // above, the fields can neither cover the word nor drift away from it.
        QVERIFY(maxEdit->x() - minEdit->geometry().right() < metrics.horizontalAdvance(QStringLiteral("und  ")) + 12);
        QCOMPARE(f.Find<QLineEdit>(edits[2])->y(), f.Find<QRadioButton>((*side)[1])->y());
        // The caption of Exact has no gap, so its field stands to the right of the whole button;
        // the other fields lie over theirs.
        QVERIFY(f.Find<QLineEdit>(edits[2])->x() > f.Find<QRadioButton>((*side)[1])->geometry().right());
        auto* percent = f.Find<QRadioButton>((*side)[2]);
        auto* percentEdit = f.Find<QLineEdit>(edits[3]);
        QCOMPARE(percentEdit->y(), percent->y());
        // Over the caption's gap: "Genau" left of the field, "%" right of it.
        QVERIFY(percentEdit->x() > percent->x() + metrics.horizontalAdvance(QStringLiteral("Genau")));
        QVERIFY(percentEdit->geometry().right() + metrics.horizontalAdvance(QStringLiteral("%")) <
                percent->geometry().right());
    }
}

// An amount holding a character Windows-1252 lacks (full-width digits) is
// refused with the character named, and nothing is appended; it used to
// become "?".
void ScriptPageUiTest::amountsWithCharactersWindows1252LacksAreRefused() {
    Fixture f;
    // Typed through an input method: key clicks cannot carry these.
    f.prompt.OnExec = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("\uFF11\uFF10"));
        // The refused "OK" leaves the dialog open. The handler just returns, and the prompt's Exec
        // then closes the dialog, which counts as cancelling.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    };
    QTest::mouseClick(f.Find<QPushButton>("Button1"), Qt::LeftButton);
    QStringList errors = f.prompt.Texts(ui::PromptKind::Error);
    QCOMPARE(errors.size(), 1);
    // The message has to give the code point, here U+FF11 for the full-width digit 1, since such a
    // digit looks much like a plain one.
    QVERIFY2(errors[0].contains(QStringLiteral("U+FF11")), qPrintable(errors[0]));
    QCOMPARE(f.item.Script, std::string());

    // The record is emptied here and after each round, so that the count of one error is for a
    // single button press.
    f.prompt.Messages.clear();
    f.page->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook2"))->setCurrentIndex(1);
    for (const char* button : {"Button17", "Button19"}) {
        QTest::mouseClick(f.page->findChild<QRadioButton*>(QStringLiteral("RadioButton2")), Qt::LeftButton);
        // RadioButton2 was clicked first so that Edit30 is the HP amount both buttons read. For
        // Button19 the SP side is still Between, which goes with Exact, so the error is about the
        // character and not about the pair.
        f.page->findChild<QLineEdit*>(QStringLiteral("Edit30"))->setText(QStringLiteral("\uFF15"));
        QTest::mouseClick(f.page->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        errors = f.prompt.Texts(ui::PromptKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("U+FF15")), qPrintable(errors[0]));
        QCOMPARE(f.item.Script, std::string());
        f.prompt.Messages.clear();
    }
}

// A mode click shows the amounts again; one typed with a character
// Windows-1252 lacks stays as typed, and the command refuses it.
void ScriptPageUiTest::healModeClickKeepsTypedAmount() {
    Fixture f;
    QLineEdit* hpMin = f.Find<QLineEdit>("Edit14");
    // Removes the "5" from the start, so that the field holds just the two characters typed next.
    hpMin->clear();
    TypeText(hpMin, QStringLiteral("1") + kNumero);
    QCOMPARE(hpMin->text(), QStringLiteral("1") + kNumero);
    // A mode of the other side, then of this side and back.
    for (const char* radio : {"RadioButton5", "RadioButton2", "RadioButton1"}) {
        // The last click makes Between the HP mode again. Without it Button17 would read Edit30,
        // which still holds "5", and would append a command instead of refusing.
        QTest::mouseClick(f.Find<QRadioButton>(radio), Qt::LeftButton);
        QCOMPARE(hpMin->text(), QStringLiteral("1") + kNumero);
    }
    QTest::mouseClick(f.Find<QPushButton>("Button17"), Qt::LeftButton);
    QCOMPARE(f.prompt.Texts(ui::PromptKind::Error).size(), 1);
    QCOMPARE(f.item.Script, std::string());
}

// A refused amount, left by the close box, is offered again as typed, and
// "OK" refuses it again.
void ScriptPageUiTest::amountDialogKeepsARefusedAmount() {
    Fixture f;
    // Tells the two openings apart: the first types the amount and cancels, the second reads what
    // is offered and presses "OK".
    int round = 0;
    QString offered;
    f.prompt.OnExec = [&](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton"));
        if (round++ == 0) {
            edit->clear();
            TypeText(edit, QStringLiteral("1") + kNumero);
            QTest::mouseClick(ok, Qt::LeftButton); // refused: the dialog stays
            // Exec sets the result to 0 before it shows the dialog, and accepting would have made
            // it 1. A result still 0 shows that "OK" did not finish the dialog.
            QVERIFY(!dialog.result());
            dialog.reject(); // the close box
        } else {
            offered = edit->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    };
    QTest::mouseClick(f.Find<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(f.prompt.Texts(ui::PromptKind::Error).size(), 1);
    QTest::mouseClick(f.Find<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(offered, QStringLiteral("1") + kNumero);
    // One error for each "OK": between the openings the amount was not turned into something that
    // would be accepted.
    QCOMPARE(f.prompt.Texts(ui::PromptKind::Error).size(), 2);
    QCOMPARE(f.item.Script, std::string());
}

// A heal button reads only the amounts of the modes it uses: one that
// Windows-1252 cannot hold elsewhere changes nothing; one it reads is
// refused naming its field. Button19 checks the pair before any amount.
void ScriptPageUiTest::healButtonsReadOnlyTheAmountsTheyUse() {
    const QString lacks = QStringLiteral(": das Zeichen U+2116 gibt es in Windows-1252 nicht.");
    // Each case puts the character into one field and presses one button. With RadioButton6 the SP
    // side is on Percent, so Button18 reads the "5" in Edit35 and not the changed Edit33, which
    // gives " percentheal 0,5;".
    const struct {
        const char* Mode; // a mode button clicked first, or none
        const char* Field;
        const char* Button;
        std::string Script;
        // In each case just one of Script and Error is filled: either the command is appended or
        // the button refuses with this exact message.
        QString Error;
    } cases[] = {
        // The other side.
        {nullptr, "Edit32", "Button17", " itemheal rand(5,5),0;", {}},
        {nullptr, "Edit29", "Button18", " itemheal 0, rand(5,5);", {}},
        // The same side, another mode.
        {nullptr, "Edit30", "Button19", " itemheal rand(5,5), rand(5,5);", {}},
        {"RadioButton6", "Edit33", "Button18", " percentheal 0,5;", {}},
        // Read, and named.
        {nullptr, "Edit14", "Button17", {}, QStringLiteral("Feld \"Einstellung HP\" (Edit14)") + lacks},
        {nullptr, "Edit33", "Button19", {}, QStringLiteral("Feld \"Einstellung SP\" (Edit33)") + lacks},
        {"RadioButton5", "Edit34", "Button18", {}, QStringLiteral("Feld \"Einstellung SP\" (Edit34)") + lacks},
        // An incompatible pair, before its amounts.
        {"RadioButton3", "Edit31", "Button19", {}, QStringLiteral("Inkompatieble Typen (itemheal und percentheal).")},
    };
    for (const auto& c : cases) {
        Fixture f;
        if (c.Mode) QTest::mouseClick(f.Find<QRadioButton>(c.Mode), Qt::LeftButton);
        // setText fills a locked field as well, such as Edit30 while the mode is Between, where
        // typed keys would have no effect.
        f.Find<QLineEdit>(c.Field)->setText(kNumero);
        QTest::mouseClick(f.Find<QPushButton>(c.Button), Qt::LeftButton);
        // The cases are no QTest data rows, so the names of field and button are put together here
        // to tell which one failed.
        const QString where = QString::fromLatin1(c.Field) + QLatin1Char(' ') + QString::fromLatin1(c.Button);
        // The whole list is compared: a case that appends must raise no error at all, and a
        // refused one must raise a single error.
        QCOMPARE(f.prompt.Texts(ui::PromptKind::Error), c.Error.isEmpty() ? QStringList() : QStringList{c.Error});
        QVERIFY2(f.item.Script == c.Script, qPrintable(where));
    }
}

// The amount fields take texts of any length, as every other field does.
void ScriptPageUiTest::amountFieldsTakeAnyLength() {
    Fixture f;
    // A QLineEdit cuts its text at maxLength, which is 32767 unless it is raised. 40000 digits lie
    // above that, so a field left at the default would hold fewer and fail the check.
    const QString big(40000, QLatin1Char('9'));
    for (const char* name : {"Edit14", "Edit29", "Edit30", "Edit31", "Edit32", "Edit33", "Edit34", "Edit35", "Edit1"}) {
        QLineEdit* field = f.Find<QLineEdit>(name);
        field->setText(big);
        QVERIFY2(field->text().size() == big.size(), name);
    }
}

// Creates the QApplication before the tests run, without which no widget could be made, and turns
// the results into the exit code. The moc output is included below because the class with Q_OBJECT
// stands in a .cpp file.
QTEST_MAIN(ScriptPageUiTest)
#include "ScriptPageUiTest.moc"
