// The option file's values and name, whatever markup they hold, in the
// dialog "Datenbank…", the password question and the hint of the
// item_db2 window's menu: plain text, cut for display. No server is needed:
// the connection the test asks for fails.
#include "common/DisplayCut.h"
#include "common/qt/QtText.h"
#include "database/qt/DatabaseActions.h"

#include "DatabaseWork.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/PlainText.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <string>

using namespace veltrik;

class DatabasePlainTextUiTest : public QObject {
    Q_OBJECT
private slots:
    void optionFileValues_data();
    void optionFileValues();
    void hintOfAMissingOptionFile();
};

void DatabasePlainTextUiTest::optionFileValues_data() {
    QTest::addColumn<QString>("text");
    for (const auto& h : test::HostileTexts()) QTest::newRow(h.Name) << h.Text;
}

void DatabasePlainTextUiTest::optionFileValues() {
    QFETCH(QString, text);
    const std::string value = text.toStdString();
    test::TempDir dir;
    const std::string file = dir / "my.cnf";
    // A socket that is not there: the test of the connection fails at once.
    test::PutFile(file, "[client]\nsocket=" + (dir / "none.sock") + "\nuser=" + value + "\ndatabase=" + value +
                            "\n[veltrik]\ntable=" + value + "\n");
    ::chmod(file.c_str(), 0600);
    ui::SetDatabaseOptionFile(file);
    ui::ForgetDatabasePassword();
    test::RecordingPrompt prompt;
    QString fault = QStringLiteral("the dialog did not come up");
    QString result;
    prompt.OnExec = [&](QDialog& dialog) {
        (void)dialog.grab();
        const QString own = test::LabelsFault(dialog);
        if (dialog.objectName() == QLatin1String(ui::kPasswordDialogName)) {
            if (!own.isEmpty()) fault = own;
            dialog.reject();
            return;
        }
        fault = own;
        if (!fault.isEmpty()) return;
        auto* test = dialog.findChild<QPushButton*>(QStringLiteral("TestButton"));
        if (!test->isEnabled()) return;
        test->click();
        QVERIFY(test::DatabaseWorkEnded());
        if (const QString after = test::LabelsFault(dialog); !after.isEmpty()) fault = after;
        result = dialog.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText();
        // Cut to what a reader can take in.
        if (result.size() > qsizetype(kDetailLimits.Characters) + 1) fault = QStringLiteral("result not cut");
        (void)dialog.grab();
    };
    ui::ShowDatabaseDialog(nullptr);
    ui::SetDatabaseOptionFile(std::nullopt);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY2(result.startsWith(QStringLiteral("Fehler")), qPrintable(result.left(200)));
    for (const auto& m : prompt.Messages) {
        const QString boxFault = test::MessageBoxFault(m.Text);
        QVERIFY2(boxFault.isEmpty(), qPrintable(boxFault));
    }
}

void DatabasePlainTextUiTest::hintOfAMissingOptionFile() {
    test::ListWindowFixture f;
    test::PutFile("item_db2.txt", "501,Red_Potion,Red Potion,0,50,,70,,,,,,,,,,,,,{},{},{}\r\n");
    f.MakeWindow(ListKind::ItemDb2, [] {});
    QVERIFY(f.window->Open());
    // The hint names the file: "…/<img src=/dev/zero>.cnf".
    ui::SetDatabaseOptionFile(f.dir / "<img src=/dev/zero>.cnf");
    const QString hint = ui::DatabaseHint();
    QVERIFY(hint.contains(QStringLiteral("<img src=/dev/zero>.cnf")));
    QString tip;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("PullAction")) tip = a->toolTip();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    emit f.View()->customContextMenuRequested(QPoint(5, 5));
    ui::SetDatabaseOptionFile(std::nullopt);
    QVERIFY(!tip.isEmpty());
    // What Qt shows of the tip is the hint itself, not an image.
    QTextDocument shown;
    shown.setHtml(tip);
    QCOMPARE(shown.toPlainText(), ui::Shown(hint));
    f.prompt.Answers.assign(4, ui::PromptAnswer::No);
    f.window->close();
}

QTEST_MAIN(DatabasePlainTextUiTest)
#include "DatabasePlainTextUiTest.moc"
