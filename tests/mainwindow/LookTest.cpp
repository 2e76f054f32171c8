// The look of the main program's windows as drawn: scroll bars and field
// colours of page "Erstellen", one fitting font for the bonus buttons, the
// window's place through switches of "Border", and for every window, page
// and look that each caption fits, overlaps no other and stands out from
// what is drawn behind it. Run at the scale in force (also at
// QT_SCALE_FACTOR=2) and under a window manager.
#include "support/qt/Look.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include "lists/qt/ListWindow.h"
#include "common/qt/ScreenPlace.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "scripts/qt/AmountDialog.h"
#include "common/qt/FieldColours.h"
#include "scripts/qt/ScriptPage.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/SettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace veltrik;
using namespace veltrik::ui;
using namespace veltrik::test;

namespace {

// The main window's fixed place, moved into a screen too small for it.
QPoint StartPlace() { return FitOnScreen(QPoint(447, 127), QSize(601, 681)); }

// A test that needs the windows builds its own on the stack, so filled texts, fonts changed for
// measuring and a switched border end with that test. The main window is shown in the constructor
// because visibility, frame position and grabbed pixels mean little before a window is exposed.
struct Program : StartedProgram {
    explicit Program(const std::string& settings = kStartedSettingsFile) : StartedProgram(settings) {
        Windows.Main->show();
        (void)QTest::qWaitForWindowExposed(Windows.Main.get()); // the looks compare what is drawn
    }
    template <typename T>
    T* Get(const char* name) {
        return Child<T>(Windows.Main.get(), name);
    }
    // Pages are chosen by the tab's title, not by index, so reordering them does no harm. A title
    // that matches no tab leaves the current page in place without a failure. The events are
    // processed so that the new page is laid out before the caller measures it.
    void ShowPage(const QString& title) {
        auto* notebook = Get<QTabWidget>("TabbedNotebook1");
        for (int i = 0; i < notebook->count(); ++i)
            if (notebook->tabText(i) == title) notebook->setCurrentIndex(i);
        QApplication::processEvents();
    }
};

// Every window of the program in every state worth looking at: the main
// window with each page (and each tab of the script page's notebook) in both
// looks, the dialogs and the list windows in both looks.
void ForEachView(Program& p, const std::function<void(QWidget*, const QString&)>& look) {
    MainWindow* main = p.Windows.Main.get();
    auto* notebook = p.Get<QTabWidget>("TabbedNotebook1");
    for (const bool bordered : {false, true}) {
        main->SetBorderBox(bordered);
        // QVERIFY returns from this function only, not from the test that called it: the failure
        // is recorded, the remaining views are left out and the caller carries on.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QString lookName = bordered ? QStringLiteral("bordered ") : QString();
        for (int i = 0; i < notebook->count(); ++i) {
            notebook->setCurrentIndex(i);
            // The search goes through all levels below the page. A page without a notebook of its
            // own is one view; a page with one gives a view for each inner tab and none for
            // itself.
            const auto inner = notebook->widget(i)->findChildren<QTabWidget*>();
            if (inner.isEmpty()) {
                QApplication::processEvents();
                look(main, lookName + notebook->tabText(i));
            }
            for (QTabWidget* tabs : inner)
                for (int j = 0; j < tabs->count(); ++j) {
                    tabs->setCurrentIndex(j);
                    QApplication::processEvents();
                    look(main, lookName + notebook->tabText(i) + QStringLiteral("/") + tabs->tabText(j));
                }
        }
        notebook->setCurrentIndex(0);
        // The pointers are borrowed from p.Windows, which keeps ownership. The names serve only to
        // tell the views apart in failure messages.
        const std::vector<std::pair<QWidget*, const char*>> others{{p.Windows.DbPicker.get(), "db folder picker"},
                                                                   {p.Windows.DataPicker.get(), "data folder picker"},
                                                                   {p.Windows.SettingsBox.get(), "settings"},
                                                                   {p.Windows.Amount.get(), "amount"},
                                                                   {p.Windows.ItemDb.get(), "item_db"},
                                                                   {p.Windows.ItemDb2.get(), "item_db2"},
                                                                   {p.Windows.Created.get(), "created items"}};
        for (const auto& [window, name] : others) {
            QVERIFY(window);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            look(window, lookName + QString::fromLatin1(name));
            // Hidden again before the next one is shown, so that the seven windows do not pile up
            // on the screen.
            window->hide();
        }
    }
    // Ends borderless whatever the look was at the call, since the loop's last round leaves the
    // border on.
    main->SetBorderBox(false);
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void createPageScrollsOnlyMemo1() {
        Program p;
        // The page must be in front: a widget on a notebook page that is not current reports
        // isVisible() as false, and so do its scroll bars.
        p.ShowPage(QStringLiteral("Erstellen"));
        // Filled well beyond what each field shows.
        const std::string many = std::string(40, 'x') + "\r\n" + std::string(400, 'y') + "\r\n";
        // Each round adds 444 characters, 40 and 400 with a line end after each, so every text
        // grows by 8880 characters in 40 lines. That is enough lines to call for a vertical bar,
        // and the long ones would call for a horizontal bar in a field that does not wrap.
        for (std::string* text : {&p.Workspace.Texts.IdNum2ItemDescTable, &p.Workspace.Texts.IdNum2ItemDisplayNameTable,
                                  &p.Workspace.Texts.IdNum2ItemResNameTable, &p.Workspace.Texts.Num2ItemDescTable,
                                  &p.Workspace.Texts.Num2ItemDisplayNameTable, &p.Workspace.Texts.Num2ItemResNameTable,
                                  &p.Workspace.Texts.ItemSlotCountTable})
            for (int i = 0; i < 20; ++i) *text += many;
        // The texts were changed in the workspace behind the window's back, so the fields have to
        // be filled from them before the bars are looked at.
        p.Windows.Main->ShowTexts();
        QApplication::processEvents();
        for (const char* name : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6", "Memo7"}) {
            auto* memo = p.Get<QPlainTextEdit>(name);
            QVERIFY2(memo->isVisible(), name);
            // One check for both cases: the bar must be visible on Memo1 and absent on the other
            // six. QByteArray compares the characters of the name; two plain char pointers would
            // compare addresses.
            QCOMPARE(memo->verticalScrollBar()->isVisible(), QByteArray(name) == "Memo1");
            QVERIFY2(!memo->horizontalScrollBar()->isVisible(), name);
        }
    }

    void fieldsShowWhetherTheyTakeInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editable");
        QTest::newRow("Edit15, the item line") << "Edit15" << false;
        for (const char* memo : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6", "Memo7"})
            QTest::newRow(memo) << memo << false;
        QTest::newRow("Edit36, locked script") << "Edit36" << false;
        QTest::newRow("Edit10, the script") << "Edit10" << true;
        QTest::newRow("Edit16, the ID") << "Edit16" << true;
    }
    void fieldsShowWhetherTheyTakeInput() {
        QFETCH(QString, name);
        QFETCH(bool, editable);
        // Were the two colours equal in the palette in force, the comparison below would pass for
        // a field with the wrong one.
        QVERIFY(MenuColour() != WindowColour());
        Program p;
        auto* field = p.Get<QWidget>(name.toLatin1().constData());
        // QLineEdit and QPlainTextEdit share no base class that offers isReadOnly(), hence the two
        // casts. A name added to the data must belong to one of these two types, because the
        // second cast is used without a check.
        const bool readOnly = qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->isReadOnly()
                                                              : qobject_cast<QPlainTextEdit*>(field)->isReadOnly();
        QCOMPARE(readOnly, !editable);
        // Both groups are checked because Qt takes the colours from the inactive one as soon as
        // another window has the focus.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            QCOMPARE(field->palette().color(group, QPalette::Base), editable ? WindowColour() : MenuColour());
    }

    void bonusButtonsShareOneFittingFont() {
        Program p;
        p.ShowPage(QStringLiteral("Itemscript"));
        std::vector<QPushButton*> buttons;
        for (const char* name : {"Button1", "Button3", "Button4", "Button5", "Button6", "Button7", "Button12",
                                 "Button8", "Button9", "Button10", "Button11", "Button20", "Button21", "Button23"}) {
            // The buttons are searched below the page "bonus" and not below the whole window,
            // which keeps the search to this group.
            auto* page = p.Get<QWidget>("bonus");
            buttons.push_back(Child<QPushButton>(page, name));
        }
        const QFont shared = buttons.front()->font();
        QWidget* window = p.Windows.Main.get();
        for (QPushButton* button : buttons) {
            QCOMPARE(button->size(), QSize(81, 25));
            QCOMPARE(button->font(), shared);
            TCaption caption;
            QVERIFY(CaptionOf(window, button, caption));
            QVERIFY2(Fits(window, caption), qPrintable(Describe(caption)));
        }
        // No smaller than it must be: at the next size up some caption is cut.
        QFont larger = shared;
        larger.setPointSizeF(shared.pointSizeF() + 0.5);
        // Only a font below the application's size has to prove that it could not be larger. With
        // an application font of 10 points and a shared one of 8.5, the buttons are tried at 9. A
        // shared font that was not reduced must match the application's size exactly, so one that
        // is too large fails as well.
        if (shared.pointSizeF() < QApplication::font().pointSizeF()) {
            bool oneCut = false;
            for (QPushButton* button : buttons) {
                button->setFont(larger);
                TCaption caption;
                CaptionOf(window, button, caption);
                // One cut caption is enough: the buttons share a font, so the caption with the
                // least room decides the size for all of them.
                oneCut = oneCut || caption.TextRect.width() > caption.Room.width();
                // Put back at once, so that each button is measured with only its own font
                // changed.
                button->setFont(shared);
            }
            QVERIFY(oneCut);
        } else {
            QCOMPARE(shared.pointSizeF(), QApplication::font().pointSizeF());
        }
    }

    void borderSwitchesKeepThePlace_data() {
        QTest::addColumn<std::string>("settings");
        // The third line of the settings picks the look at start, 1 for borderless and 2 for
        // bordered. The test reads its expectation from the same text by searching for a line that
        // holds just "2"; the version line below cannot match.
        QTest::newRow("started borderless") << std::string("db\r\ndata\r\n1\r\n4.0.0\r\n");
        QTest::newRow("started bordered") << std::string("db\r\ndata\r\n2\r\n4.0.0\r\n");
    }
    void borderSwitchesKeepThePlace() {
        QFETCH(std::string, settings);
        const QPoint kPlace = StartPlace();
        Program p(settings);
        MainWindow& main = *p.Windows.Main;
        auto* border = p.Get<QCheckBox>("CheckBox21");
        const bool startBordered = border->isChecked();
        QCOMPARE(startBordered, settings.find("\r\n2\r\n") != std::string::npos);
        // Under a window manager a window may reach its position some time after it is shown, so
        // the place is waited for and not compared once.
        QVERIFY(QTest::qWaitFor([&] { return main.frameGeometry().topLeft() == kPlace; }));
        for (int i = 1; i <= 6; ++i) {
            // Clicked near the left edge, on the box itself. A check box reacts only on its box
            // and label, so the middle of a wide one could miss both.
            QTest::mouseClick(border, Qt::LeftButton, {}, QPoint(6, border->height() / 2));
            // Odd clicks turn the start state round and even ones restore it. Started bordered,
            // click 1 expects unchecked (true == false) and click 2 checked (true == true).
            QCOMPARE(border->isChecked(), startBordered == (i % 2 == 0));
            QVERIFY2(QTest::qWaitForWindowExposed(&main),
                     qPrintable(QStringLiteral("switch %1: not shown, frame at %2,%3")
                                    .arg(i)
                                    .arg(main.frameGeometry().x())
                                    .arg(main.frameGeometry().y())));
            // The frame's corner is compared, not that of the contents: with a border the contents
            // lie further in, while the outer corner has to stay where it was.
            const bool placed = QTest::qWaitFor([&] { return main.frameGeometry().topLeft() == kPlace; });
            QVERIFY2(placed, qPrintable(QStringLiteral("switch %1: frame at %2,%3")
                                            .arg(i)
                                            .arg(main.frameGeometry().x())
                                            .arg(main.frameGeometry().y())));
            // Without a border there is no frame around the contents, so the contents themselves
            // must fill the whole fixed place of 601 by 681.
            if (!border->isChecked()) QCOMPARE(main.geometry(), QRect(kPlace, QSize(601, 681)));
        }
    }

    void captionsFitAndStandApart() {
        Program p;
        int looked = 0;
        // The checks inside return from the lambda only. A view that fails is recorded and the
        // next ones are still looked at, so one run reports every view with a fault.
        ForEachView(p, [&](QWidget* window, const QString& view) {
            ++looked;
            const std::vector<TCaption> captions = Captions(window);
            // Without captions there would be nothing to find fault with, and the view would pass
            // unexamined.
            QVERIFY2(!captions.empty(), qPrintable(view));
            const QStringList faults = LayoutFaults(window, captions);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(view + QStringLiteral(" (%1 by %2): ").arg(window->width()).arg(window->height()) +
                                faults.join(QStringLiteral("; "))));
        });
        // Two looks, each with at least five views of the main window and the seven other windows,
        // make 24. This catches a round through the views that ended early or found too few pages.
        QVERIFY(looked >= 2 * (5 + 7));
    }

    void captionsStandOutFromTheirBackground() {
        Program p;
        ForEachView(p, [&](QWidget* window, const QString& view) {
            const std::vector<TCaption> captions = Captions(window);
            const QImage background = GrabWithoutText(window, captions);
            // The picture must have the window's own scale: at a factor of 2, 601 by 681 units are
            // 1202 by 1362 pixels, and a picture at another scale would not match the places of
            // the captions.
            QCOMPARE(background.devicePixelRatio(), window->devicePixelRatioF());
            QStringList faults;
            for (const TCaption& caption : captions) {
                // A control that cannot be used now is exempt, as in the
                // accessibility guidelines.
                if (!caption.Widget->isEnabled()) continue;
                const double contrast = WorstContrast(window, background, caption);
                // Collected and not failed at once, so that the message names every weak caption
                // of the view with its ratio. Exactly 4.5 passes.
                if (contrast < 4.5) faults << Describe(caption) + QStringLiteral(" %1:1").arg(contrast, 0, 'f', 2);
            }
            QVERIFY2(faults.isEmpty(), qPrintable(view + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
        });
    }

    void contrastMeasure_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances: 1.05 / 0.05
        // = 21 for white and black, the largest there is, and 1 for equal colours, the smallest.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("equal") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
        // The grey that just reaches 4.5:1 on white.
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        // Pure red has a luminance of 0.2126, so 1.05 / 0.2626 gives 3.998, which lies within the
        // tolerance of 4.0.
        QTest::newRow("red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("white on khaki") << QColor(Qt::white) << QColor(0xF0, 0xE6, 0x8C) << 1.28;
    }
    void contrastMeasure() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY(std::abs(ContrastRatio(a, b) - ratio) < 0.01);
        // Swapping text and background must not change the ratio, so the measure has to find the
        // lighter colour by itself.
        QVERIFY(std::abs(ContrastRatio(b, a) - ratio) < 0.01);
    }
};

// Creates the QApplication that has to exist before any widget, then runs the slots. The moc
// output is included below because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(LookTest)
#include "LookTest.moc"
