// Amounts and scripts typed with markup or 100 KB on page "Itemscript":
// the page and the amount dialog show no rich text, and every message
// about them is plain text, cut for display.
#include "common/qt/QtText.h"
#include "scripts/qt/AmountDialog.h"
#include "scripts/qt/ScriptPage.h"

#include "support/qt/PlainText.h"
#include "support/qt/RecordingPrompt.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace veltrik;

class ScriptPlainTextUiTest : public QObject {
    Q_OBJECT
private slots:
    void typedTexts_data();
    void typedTexts();
};

void ScriptPlainTextUiTest::typedTexts_data() {
    QTest::addColumn<QString>("text");
    for (const auto& h : test::HostileTexts()) {
        QTest::newRow(h.Name) << h.Text;
        // With a character Windows-1252 lacks, which the command refuses.
        QTest::newRow(qPrintable(QStringLiteral("refused: %1").arg(QString::fromUtf8(h.Name))))
            << h.Text + QStringLiteral("\uFF11");
    }
}

void ScriptPlainTextUiTest::typedTexts() {
    QFETCH(QString, text);
    TItemDefinition item;
    TScriptState script;
    HealSettings heal;
    test::RecordingPrompt prompt;
    ui::ScriptPage page(item, script, heal);
    ui::AmountDialog dialog(item, script);
    page.SetAmountDialog(&dialog);
    page.show();
    prompt.OnExec = [&](QDialog& shown) {
        shown.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(text);
        (void)shown.grab();
        const QString fault = test::LabelsFault(shown);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    };
    // The first bonus button asks for the amount.
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    page.findChild<QLineEdit*>(QStringLiteral("Edit36"))->setText(text);
    (void)page.grab();
    const QString fault = test::LabelsFault(page);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (text.endsWith(QChar(0xFF11))) QVERIFY(!prompt.Messages.empty());
    for (const auto& m : prompt.Messages) {
        const QString boxFault = test::MessageBoxFault(m.Text);
        QVERIFY2(boxFault.isEmpty(), qPrintable(boxFault));
    }
}

QTEST_MAIN(ScriptPlainTextUiTest)
#include "ScriptPlainTextUiTest.moc"
