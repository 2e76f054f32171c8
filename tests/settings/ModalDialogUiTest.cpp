// Modal dialogs: a frame without minimise and maximise, and kept in front
// while they are open. Runs offscreen, and through under_openbox.sh on a
// virtual X display under a real window manager.
#include "common/qt/Prompt.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/SettingsDialog.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace veltrik;
using ui::ModalScope;

namespace {

bool Offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

bool InFront(QWidget& window) {
    return window.isVisible() && !window.isMinimized() && QApplication::activeWindow() == &window;
}

// The window becomes the active one, not minimised, and stays so for a
// moment: a window manager acts on a request some time after it.
bool SettlesInFront(QWidget& window) {
    if (!QTest::qWaitFor([&] { return InFront(window); }, 5000)) return false;
    QTest::qWait(300);
    return QTest::qWaitFor([&] { return InFront(window); }, 5000);
}

// The close box as the window manager's user clicks it: on X the request
// goes to the window manager, which asks the window to close; elsewhere the
// window is closed as by its box.
void CloseByWindowManager(QWidget& window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        window.close();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const std::string name = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    QVERIFY(reply);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window.winId());
    request.type = reply->atom;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = 2; // from the user
    std::free(reply);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

// Answers the next message box of the interactive prompt with the button
// of that caption, from a timer: the box runs its own loop. Its text goes
// to `text`.
void AnswerNextBox(QObject* owner, const QString& button, QString* text, bool* answered) {
    *answered = false;
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, button, text, answered] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible()) continue;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) {
                    *text = box->text();
                    *answered = true;
                    poll->deleteLater();
                    poll->stop();
                    b->click();
                    return;
                }
        }
    });
    poll->start(50);
}

// What exec() does before it waits.
void ShowModal(QWidget& window) {
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
}

// A stand-in for the main window, the settings dialog and its pickers.
struct Windows {
    test::TempDir dir;
    Settings settings{dir / "conf.ini"};
    QWidget main;
    ui::FolderPicker dbPicker{FolderKind::Db, settings};
    ui::FolderPicker dataPicker{FolderKind::Data, settings};
    ui::SettingsDialog dialog{settings, &dbPicker, &dataPicker};

    Windows() {
        main.setWindowTitle(QStringLiteral("main"));
        main.setGeometry(100, 100, 500, 400);
        main.show();
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main)) qWarning("main window not active");
    }
};

} // namespace

class ModalDialogUiTest : public QObject {
    Q_OBJECT

private slots:
    // The three-way question of a merge: its buttons and answers, Abbrechen
    // the default; the text (lines of a file) shown as plain text.
    void keepMineOrFileQuestion() {
        const struct {
            const char* Button;
            ui::PromptAnswer Answer;
        } cases[] = {{"Meine behalten", ui::PromptAnswer::Yes},
                     {"Die der Datei behalten", ui::PromptAnswer::No},
                     {"Abbrechen", ui::PromptAnswer::Cancel},
                     {nullptr, ui::PromptAnswer::Cancel}}; // closed by Escape
        for (const auto& c : cases) {
            QStringList buttons;
            QString defaultButton;
            Qt::TextFormat format = Qt::AutoText;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                format = box->textFormat();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
                if (box->defaultButton()) defaultButton = box->defaultButton()->text();
                for (QAbstractButton* b : box->buttons())
                    if (c.Button && b->text() == QString::fromUtf8(c.Button)) b->click();
                if (!c.Button) QTest::keyClick(box, Qt::Key_Escape);
            });
            const ui::PromptAnswer answer = ui::AskKeepMineOrFile(nullptr, QStringLiteral("Zeile 2: <b>x</b>"));
            QCOMPARE(answer, c.Answer);
            QCOMPARE(format, Qt::PlainText);
            buttons.sort();
            QCOMPARE(buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Die der Datei behalten"),
                                           QStringLiteral("Meine behalten")}));
            QCOMPARE(defaultButton, QStringLiteral("Abbrechen"));
        }
    }

    void flagRule() {
        using F = Qt::WindowFlags;
        const F kept = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        QCOMPARE(ui::ModalDialogFlags(false), kept);
        QCOMPARE(ui::ModalDialogFlags(true), kept | Qt::WindowCloseButtonHint);
        const struct {
            F In, Out;
        } cases[] = {
            // What a dialog gets by default: every button.
            {Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint,
             kept | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint},
            {Qt::Dialog | Qt::WindowMinimizeButtonHint, kept},
            {kept | Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint, kept},
            {kept, kept},
            {kept | Qt::WindowCloseButtonHint, kept | Qt::WindowCloseButtonHint},
        };
        for (const auto& c : cases) QCOMPARE(ui::ModalWindowFlags(c.In), c.Out);
    }

    void dialogsOfferTitleAndCloseBox() {
        Windows w;
        for (QWidget* dialog : {static_cast<QWidget*>(&w.dialog), static_cast<QWidget*>(&w.dbPicker),
                                static_cast<QWidget*>(&w.dataPicker)}) {
            const Qt::WindowFlags flags = dialog->windowFlags();
            QVERIFY2(flags.testFlag(Qt::WindowTitleHint), qPrintable(dialog->objectName()));
            // The close box is their cancel.
            QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
            // Already as the rule wants: opening them does not re-create them.
            QCOMPARE(ui::ModalWindowFlags(flags), flags);
        }
        // Any other dialog loses its minimise and maximise when opened.
        QDialog plain(nullptr, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        {
            ModalScope scope(plain);
            QVERIFY(!(plain.windowFlags() & Qt::WindowMinMaxButtonsHint));
            QVERIFY(plain.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        }
    }

    void minimisedModalComesBack() {
        Windows w;
        ModalScope scope(w.dialog);
        ShowModal(w.dialog);
        QVERIFY(SettlesInFront(w.dialog));
        w.dialog.showMinimized();
        QVERIFY(SettlesInFront(w.dialog));

        // A picker over the dialog: the innermost one comes back.
        {
            ModalScope inner(w.dbPicker);
            ShowModal(w.dbPicker);
            QVERIFY(SettlesInFront(w.dbPicker));
            w.dbPicker.showMinimized();
            QVERIFY(SettlesInFront(w.dbPicker));
            w.dbPicker.hide();
        }
        w.dialog.hide();
        // Out of every scope, a minimise is the window's own business.
        w.main.showMinimized();
        QTest::qWait(300);
        QVERIFY(w.main.isMinimized());
    }

    void activatingAnotherWindowBringsTheModalBack() {
        Windows w;
        if (Offscreen()) {
            // Without a scope the platform lets a blocked window take the
            // activation: that is what the scope mends.
            ShowModal(w.dialog);
            QVERIFY(QTest::qWaitForWindowActive(&w.dialog));
            w.main.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &w.main);
            w.dialog.hide();
        }

        ModalScope scope(w.dialog);
        ShowModal(w.dialog);
        QVERIFY(SettlesInFront(w.dialog));
        w.main.activateWindow();
        QVERIFY(SettlesInFront(w.dialog));
        {
            ModalScope inner(w.dataPicker);
            ShowModal(w.dataPicker);
            QVERIFY(SettlesInFront(w.dataPicker));
            w.main.activateWindow();
            QVERIFY(SettlesInFront(w.dataPicker));
            w.dialog.activateWindow();
            QVERIFY(SettlesInFront(w.dataPicker));
            w.dataPicker.hide();
        }
        // The picker is gone: the dialog is the one kept in front again.
        w.main.activateWindow();
        QVERIFY(SettlesInFront(w.dialog));
        w.dialog.hide();
    }

    void activatingAfterTheScopeLeavesTheWindowActive() {
        Windows w;
        {
            ModalScope scope(w.dialog);
            ShowModal(w.dialog);
            QVERIFY(SettlesInFront(w.dialog));
            w.dialog.hide();
        }
        w.main.activateWindow();
        QVERIFY(SettlesInFront(w.main));
    }

    // The close box and Escape cancel a picker; on the settings dialog of the
    // start they ask whether to end, "Nein" keeping it open, "Ja" ending it.
    void closeBoxAndEscapeCancel() {
        Windows w;
        for (const bool escape : {false, true})
            for (ui::FolderPicker* picker : {&w.dbPicker, &w.dataPicker}) {
                ModalScope scope(*picker);
                ShowModal(*picker);
                QVERIFY(SettlesInFront(*picker));
                if (escape)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : picker, Qt::Key_Escape);
                else
                    CloseByWindowManager(*picker);
                QVERIFY2(QTest::qWaitFor([&] { return !picker->isVisible(); }, 5000), qPrintable(picker->objectName()));
                QCOMPARE(picker->result(), int(QDialog::Rejected));
            }

        ui::SetPrompt(nullptr);
        QString firstText, secondText;
        bool firstAnswered = false, secondAnswered = false, stayed = false;
        QString failed;
        QTimer::singleShot(0, &w.dialog, [&] {
            const auto run = [&] {
                if (!SettlesInFront(w.dialog)) return failed = QStringLiteral("not in front");
                AnswerNextBox(&w.main, QStringLiteral("Nein"), &firstText, &firstAnswered);
                CloseByWindowManager(w.dialog);
                if (!QTest::qWaitFor([&] { return firstAnswered; }, 5000))
                    return failed = QStringLiteral("no question");
                QTest::qWait(300);
                stayed = w.dialog.isVisible() && !w.dialog.EndChosen();
                AnswerNextBox(&w.main, QStringLiteral("Ja"), &secondText, &secondAnswered);
                QTest::keyClick(&w.dialog, Qt::Key_Escape);
                if (w.dialog.isVisible() && !QTest::qWaitFor([&] { return secondAnswered; }, 5000))
                    failed = QStringLiteral("no second question");
                return failed;
            };
            run();
            // Whatever went wrong, the dialog ends.
            if (w.dialog.isVisible()) w.dialog.done(QDialog::Accepted);
        });
        w.dialog.ExecAtStart();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(firstAnswered);
        QCOMPARE(firstText, QStringLiteral("Veltrik ohne Ordner beenden?"));
        QVERIFY(stayed);
        QVERIFY(secondAnswered);
        QCOMPARE(secondText, QStringLiteral("Veltrik ohne Ordner beenden?"));
        QVERIFY(!w.dialog.isVisible());
        QCOMPARE(w.dialog.result(), int(QDialog::Rejected));
        QVERIFY(w.dialog.EndChosen());
    }

    void interactivePromptKeepsItsDialogsInFront() {
        Windows w;
        ui::SetPrompt(nullptr);
        bool modal = false, restored = false, back = false;
        QTimer::singleShot(0, &w.dialog, [&] {
            modal = QApplication::activeModalWidget() == &w.dialog && SettlesInFront(w.dialog);
            w.dialog.showMinimized();
            restored = SettlesInFront(w.dialog);
            w.main.activateWindow();
            back = SettlesInFront(w.dialog);
            QTest::mouseClick(w.dialog.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        });
        QCOMPARE(ui::ExecDialog(w.dialog), int(QDialog::Accepted));
        QVERIFY(modal);
        QVERIFY(restored);
        QVERIFY(back);

        // Message boxes too: no minimise or maximise, kept in front.
        bool boxFlags = false, boxBack = false;
        QTimer::singleShot(0, &w.main, [&] {
            QMessageBox* box = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QMessageBox*>(top); shown && shown->isVisible()) box = shown;
            if (!box) return;
            boxFlags = !(box->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
            w.main.activateWindow();
            boxBack = SettlesInFront(*box);
            box->buttons().front()->click();
        });
        ui::ShowError(nullptr, QStringLiteral("Fehler zum Test"));
        QVERIFY(boxFlags);
        QVERIFY(boxBack);
    }
};

QTEST_MAIN(ModalDialogUiTest)
#include "ModalDialogUiTest.moc"
