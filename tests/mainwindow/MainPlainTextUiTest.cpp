// The main program started on files holding markup or 100 KB (client.ini's
// code page, conf.ini's folders) and an item whose description holds them:
// its messages and labels show plain text, cut for display, and the
// description's tooltip is escaped.
#include "common/DisplayCut.h"
#include "common/qt/QtText.h"
#include "mainwindow/MainWindow.h"
#include "settings/qt/SettingsDialog.h"

#include "support/qt/PlainText.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>

#include <string>

using namespace veltrik;
using test::Child;
using test::StartedProgram;

class MainPlainTextUiTest : public QObject {
    Q_OBJECT
private slots:
    void filesAtStartUp_data();
    void filesAtStartUp();
    void descriptionTooltip_data();
    void descriptionTooltip();
};

void MainPlainTextUiTest::filesAtStartUp_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("text");
    for (const char* place : {"client code page", "db folder", "data folder"})
        for (const auto& h : test::HostileTexts())
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(place), QString::fromUtf8(h.Name))))
                << QString::fromUtf8(place) << h.Text;
}

void MainPlainTextUiTest::filesAtStartUp() {
    QFETCH(QString, place);
    QFETCH(QString, text);
    const std::string bytes = ui::ToBytes(text);
    const std::string settings = (place == "db folder" ? bytes : std::string("db")) + "\r\n" +
                                 (place == "data folder" ? bytes : std::string("data")) + "\r\n1\r\n4.0.0\r\n";
    StartedProgram p(settings, place == "client code page" ? std::optional<std::string>("ClientCodePage=" + bytes + "\r\n")
                                                           : std::nullopt);
    if (place == "client code page") QVERIFY(!p.Prompt.Messages.empty());
    for (const auto& m : p.Prompt.Messages) {
        const QString fault = test::MessageBoxFault(m.Text);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    p.Windows.Main->show();
    p.Windows.SettingsBox->show();
    for (QWidget* window : {static_cast<QWidget*>(p.Windows.Main.get()), static_cast<QWidget*>(p.Windows.SettingsBox.get())}) {
        (void)window->grab();
        const QString fault = test::LabelsFault(*window);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void MainPlainTextUiTest::descriptionTooltip_data() {
    QTest::addColumn<QString>("text");
    for (const auto& h : test::HostileTexts()) QTest::newRow(h.Name) << h.Text;
}

void MainPlainTextUiTest::descriptionTooltip() {
    QFETCH(QString, text);
    StartedProgram p;
    p.Windows.Main->show();
    for (const auto& [name, value] : {std::pair{"Edit16", QStringLiteral("30001")}, std::pair{"Edit17", QStringLiteral("Red_Ribbon")},
                                      std::pair{"Edit18", QStringLiteral("Red Ribbon")}, std::pair{"Edit1", text}})
        Child<QLineEdit>(p.Windows.Main.get(), name)->setText(value);
    QTest::mouseClick(Child<QPushButton>(p.Windows.Main.get(), "Button2"), Qt::LeftButton);
    QVERIFY(p.Prompt.Messages.empty());
    const QString tip = Child<QPlainTextEdit>(p.Windows.Main.get(), "Memo1")->toolTip();
    QVERIFY(!tip.isEmpty());
    // Escaped markup within the bound: the tip shows the description's
    // start as text, no image, no table.
    QVERIFY(tip.size() < 64 * 1024);
    QTextDocument shown;
    shown.setHtml(tip);
    QVERIFY2(shown.toPlainText().contains(text.left(30)), qPrintable(shown.toPlainText().left(200)));
    QVERIFY(!shown.toPlainText().contains(QChar::ObjectReplacementCharacter));
    // One table of the tip's own (the client's background), none inside it.
    const QList<QTextFrame*> frames = shown.rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0]->childFrames().size(), 0);
    // The cut description, and the line breaks of the table around it.
    QVERIFY2(shown.toPlainText().size() <= qsizetype(kCellLimits.Characters) + 4,
             qPrintable(QString::number(shown.toPlainText().size())));
}

QTEST_MAIN(MainPlainTextUiTest)
#include "MainPlainTextUiTest.moc"
